#pragma once
// Keeps a race track in shape while it runs: every frame it has the track re-read its gates and
// re-apply the light range and sound level, so a designer's changes show at once, and it lays the
// path line through the gates' anchor points ("p0", "pm0", "p1", in gate order).
#include <vector>

#include "engine/engine.h"
#include "engine/render/line_renderer.h"
#include "platform/track/race_track.h"

namespace platform {

class TrackBuilder : public engine::Behaviour {
  public:
    // The path line; the one on this object when empty.
    engine::Ref<engine::LineRenderer> line;

    void awake() override;
    void update() override;

    // Every active anchor of every gate under `track`, gate by gate; a gate without anchors gives
    // its own position.
    static std::vector<engine::Vec3> path_points(const engine::Transform& track);

  private:
    engine::Ref<RaceTrack> track_;
    bool warned_ = false;
};

}  // namespace platform
