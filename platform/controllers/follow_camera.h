#pragma once
// Keeps its object behind and above a target, looking at it; runs after the target has moved.
#include "engine/engine.h"

namespace platform {

class FollowCamera : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> target;
    float distance = 5.0f;  // behind the target, along its facing on the ground plane
    float height = 2.0f;    // above the target
    // How fast it closes on its place, per second; 0 keeps it exactly in place.
    float smoothing = 5.0f;

    void start() override;
    void late_update() override;

    // Where the camera belongs for the target's current pose.
    engine::Vec3 desired_position() const;

  private:
    void follow(float blend);
};

}  // namespace platform
