#include "combat/enemies/EnemyHealthBar.h"

#include <algorithm>

#include "combat/enemies/AI_Contoller.h"
#include "engine/render/world_bar.h"

void EnemyHealthBar::start() {
    if (auto* ai = get_component<AI_Contoller>()) full_ = ai->Health;
}

void EnemyHealthBar::update() {
    auto* ai = get_component<AI_Contoller>();
    auto* bar = get_component<engine::WorldBar>();
    if (!ai || !bar) return;
    // A level may raise the health after start; the bar then counts from the highest seen.
    full_ = std::max(full_, ai->Health);
    bar->fill = full_ > 0 ? std::clamp(ai->Health / full_, 0.0f, 1.0f) : 0.0f;
}

ENGINE_COMPONENT(EnemyHealthBar, "EnemyHealthBar") {}
