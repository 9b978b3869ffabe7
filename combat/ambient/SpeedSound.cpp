#include "combat/ambient/SpeedSound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "gameplay/GameManager_1.h"

void SpeedSound::on_enable() {
    last_ = transform().position();
    speed_ = 0;
}

void SpeedSound::update() {
    auto* source = get_component<engine::AudioSource>();
    if (!source) return;
    const float dt = engine::Time::delta();
    const engine::Vec3 now = transform().position();
    // Paused time (a millionth of a second per frame) would read as a huge speed: hold instead.
    if (dt > 1e-4f) {
        const float measured = glm::length(now - last_) / dt;
        if (std::isfinite(measured)) speed_ += (measured - speed_) * std::min(1.0f, dt * 6.0f);
    }
    last_ = now;
    const float ratio = top_speed > 0 ? std::clamp(speed_ / top_speed, 0.0f, 1.0f) : 0.0f;
    source->pitch = min_pitch + (max_pitch - min_pitch) * ratio;
    // Follows the sound switch and falls silent with the other effects while paused or at the end.
    const bool audible = GameManager_1::Sound_value > 0 && GameManager_1::is_player_sound;
    source->volume = audible ? idle_volume + (max_volume - idle_volume) * ratio : 0.0f;
}

ENGINE_COMPONENT(SpeedSound, "SpeedSound") {
    t.field("top_speed", &SpeedSound::top_speed)
        .doc("speed at which pitch and volume are highest, units a second");
    t.field("min_pitch", &SpeedSound::min_pitch).doc("pitch at rest");
    t.field("max_pitch", &SpeedSound::max_pitch).doc("pitch at top_speed");
    t.field("idle_volume", &SpeedSound::idle_volume).doc("volume at rest, 0..1");
    t.field("max_volume", &SpeedSound::max_volume).doc("volume at top_speed, 0..1");
}
