#include "menu/SoundManager.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "gameplay/GameManager_1.h"

ENGINE_COMPONENT(SoundManager, "SoundManager") {
    t.field("ClickSound", &SoundManager::ClickSound);
    t.method("PlayClickSound", &SoundManager::PlayClickSound);
}

void SoundManager::start() {
    if (!sm_) sm_ = this;
    // Only the registered player is kept: the copy each later menu visit brings goes away with its
    // scene instead of piling up for the rest of the run.
    if (sm_ == this) engine().keep_across_loads(object());
    AS = get_component<engine::AudioSource>();
}

void SoundManager::PlayClickSound() {
    if (GameManager_1::Sound_value <= 0.0f) return;
    if (AS && ClickSound) AS->play_one_shot(ClickSound, 1.0f);
}
