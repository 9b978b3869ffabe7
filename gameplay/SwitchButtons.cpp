/*
 * Works out each frame whether the level and the Zindle's height permit a switch, and puts the
 * answer on the buttons. The form flags come from the gameplay manager, the height and its limit
 * from the Zindle's weapon. These become a text, and that text alone decides the button's look: an
 * empty one means the button can be pressed.
 */
#include "gameplay/SwitchButtons.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "gameplay/GamePlayManager.h"

std::string SwitchButtons::reason(bool form_available, const char* form, float height, float landing_height) {
    if (!form_available) return fmt::format("no {} on this level", form);
    // A height equal to the limit is refused too. The test uses the exact heights but the text
    // rounds them, so 9.2 against a limit of 9 reads "below 9 m only, now 9 m".
    if (landing_height >= 0 && height >= landing_height)
        return fmt::format("below {} m only\nnow {} m", static_cast<int>(std::lround(landing_height)),
                           static_cast<int>(std::lround(height)));
    return "";
}

void SwitchButtons::show(engine::Button& button, const std::string& why) {
    button.interactable = why.empty();
    // A button's alpha is stored the first time it is seen, before any dimming. Dimming multiplies
    // the stored value, so 0.8 with dimmed at 0.4 gives 0.32 on every frame; multiplying the
    // current alpha would fade the image away.
    auto own = std::find_if(alpha_.begin(), alpha_.end(), [&](const auto& a) { return a.first == &button; });
    auto* image = button.get_component<engine::Image>();
    if (own == alpha_.end()) {
        alpha_.emplace_back(&button, image ? image->color.a : 1.0f);
        // Adding an element may move the vector's storage and invalidate iterators, so the
        // position is taken again.
        own = alpha_.end() - 1;
    }
    if (image) image->color.a = why.empty() ? own->second : own->second * dimmed;
    if (engine::Transform* r = button.transform().find("Reason")) {
        if (r->object().active_self() != !why.empty()) r->object().set_active(!why.empty());
        if (auto* text = r->object().get_component<engine::Text>()) text->text = why;
    }
}

void SwitchButtons::update() {
    const GamePlayManager* gm = GamePlayManager::GM.get();
    if (!gm) return;
    const bool car = gm->is_kelto_controller, flyer = gm->is_dron_controller;
    const GunFire* z = zindle.get();
    const float height = z ? z->transform().position().y : 0;
    // With no weapon set the limit is -1, which turns the height rule off and leaves the landing
    // buttons to the form flag.
    const float landing_height = z ? z->drn_height : -1;
    for (const auto& b : to_car)
        if (b && b->object().active_in_hierarchy()) show(*b, reason(car, "car", 0, -1));
    for (const auto& b : to_zindle)
        if (b && b->object().active_in_hierarchy()) show(*b, reason(flyer, "Zindle", 0, -1));
    for (const auto& b : landing)
        if (b && b->object().active_in_hierarchy()) show(*b, reason(flyer, "Zindle", height, landing_height));
}

ENGINE_COMPONENT(SwitchButtons, "SwitchButtons") {
    t.field("to_car", &SwitchButtons::to_car).doc("buttons that switch to the car");
    t.field("to_zindle", &SwitchButtons::to_zindle).doc("buttons that switch to the Zindle");
    t.field("landing", &SwitchButtons::landing)
        .doc("the Zindle's button to the robot, refused above the Zindle's landing height");
    t.field("zindle", &SwitchButtons::zindle).doc("the Zindle's weapon, which holds the landing height");
    t.field("dimmed", &SwitchButtons::dimmed).doc("alpha share a refused button's image keeps").min(0).max(1);
}
