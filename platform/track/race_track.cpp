/*
 * Finds the race track by its object's name; a missing object or component gives null.
 */
#include "platform/track/race_track.h"

namespace platform {

RaceTrack* RaceTrack::find(const engine::Engine& engine) {
    engine::SceneObject* o = engine.find("TrackManager");
    return o ? o->get_component<RaceTrack>() : nullptr;
}

}  // namespace platform
