#include "gameplay/GameManager_1.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "platform/controllers/car_controller.h"

// Its values are static, so it has no fields for a scene to set.
ENGINE_COMPONENT(GameManager_1, "GameManager_1") {}

void GameManager_1::start() {
    engine::Prefs& prefs = engine().prefs();
    if (!prefs.has_key("sound_value")) prefs.set_float("sound_value", 1.0f);
    Sound_value = prefs.get_float("sound_value");
    if (!prefs.has_key("music_value")) prefs.set_float("music_value", 1.0f);
    Music_value = prefs.get_float("music_value");
    // Set here rather than in a static initialiser: the car's own default may be initialised later.
    platform::CarController::sound_value = [] { return Sound_value; };
}
