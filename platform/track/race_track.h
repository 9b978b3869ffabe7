#pragma once
// What the gate detectors and the track builder need from the game's race track. The track is the
// component on the object named "TrackManager"; its gates are that object's children.
#include "engine/engine.h"

namespace platform {

class RaceTrack : public engine::Behaviour {
  public:
    // The player went through `gate`, whose detector was armed.
    virtual void gate_passed(engine::Transform& gate) = 0;
    // The builder's per-frame refresh while a designer edits the course.
    virtual void find_gates() = 0;
    virtual void update_light_range() = 0;
    virtual void update_sound_level() = 0;

    // The track on the object named "TrackManager", or null.
    static RaceTrack* find(const engine::Engine& engine);
};

}  // namespace platform
