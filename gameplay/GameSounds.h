#pragma once
// The game's sound board: one-shots for the events no component plays by itself (hits, pick-ups,
// the portal, form switches, traffic-car and nuke blasts, the level stings, the coin). Each scene
// that wants them holds one GameSounds with an AudioSource on its object; the first live one is the
// board. Without a board every call is a no-op, so scenes and tests without sound work as before.
//
// World sounds are heard with distance fall-off from the listener and follow the sound switch and
// the pause like every effect source; the stings play while the end panels have muted the effects,
// so they follow only the sound switch.
#include <cstdint>
#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

class GameSounds : public engine::Behaviour {
  public:
    enum class Cue : int32_t {
        hit_player = 0,
        hit_enemy = 1,
        explosion_small = 2,
        explosion_large = 3,
        nuke = 4,
        pickup = 5,
        portal = 6,
        transform = 7,
        level_complete = 8,
        level_failed = 9,
        coin = 10,
    };

    std::shared_ptr<engine::AudioClip> hit_player, hit_enemy, explosion_small, explosion_large, nuke, pickup,
        portal, transform_sound, level_complete, level_failed, coin;
    float volume = 1.0f;

    static engine::Ref<GameSounds> GS;

    // A cue sounding at a point of the world.
    static void play_at(Cue cue, const engine::Vec3& where);
    // A cue heard at full volume wherever the listener is (stings, the coin).
    static void play(Cue cue);

    void awake() override;

  private:
    std::shared_ptr<engine::AudioClip> clip_of(Cue cue) const;
    void sound(Cue cue, const engine::Vec3* where);
};
