#pragma once
// The flying robot's camera: behind and above it (or, in first person, on it). It picks the flying
// robot to follow every frame and follows after the frame's movement; a derived camera may follow in
// the physics step instead, in step with a flyer that moves there.
#include "engine/engine.h"

namespace platform {

class FlyerCamera : public engine::Behaviour {
  public:
    // The flyer to follow; when it is empty or inactive, the first active flying robot is taken.
    engine::Ref<engine::Transform> target;
    bool first_person = false;
    float distance = 4.0f;   // behind the target (third person)
    float height = 1.5f;     // above the target (third person)
    float smoothing = 6.0f;  // per second; 0 keeps the camera exactly in place

    void start() override;
    void update() override;
    void fixed_update() override;
    void late_update() override;

    // Takes the first active flying robot when the target is gone or inactive.
    void pick_target();
    // Moves the camera toward its place for the target's current pose over dt seconds.
    virtual void follow_step(float dt);

    bool follows_in_fixed_step() const { return follow_in_fixed_step_; }

  protected:
    // Follow in fixed_update() instead of late_update().
    void set_follow_in_fixed_step(bool on) { follow_in_fixed_step_ = on; }

  private:
    void place(float blend);
    bool follow_in_fixed_step_ = false;
};

}  // namespace platform
