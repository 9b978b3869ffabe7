#pragma once
// The humanoid form: walks along its facing and turns from the axes, and jumps on the "Jump" action
// (space, or its touch button while it can jump).
// With a dynamic rigid body it walks by the body's velocity, so walls stop it and gravity pulls it;
// without one it moves its transform and a jump lands back at its take-off height.
#include "engine/engine.h"

namespace platform {

class HumanoidController : public engine::Behaviour {
  public:
    float walk_speed = 3.0f;    // units per second at full "Vertical"
    float turn_speed = 120.0f;  // degrees per second at full "Horizontal"
    float jump_speed = 5.0f;    // take-off speed; 0 turns jumping off
    float gravity = 20.0f;      // without a rigid body; with one, physics' gravity pulls it
    float mouse_turn = 0.3f;    // degrees per pixel of "Mouse X" (mouse look)
    // With a rigid body: how far below its feet (the object's origin) ground still counts.
    float ground_reach = 0.15f;
    // Whether its touch button shows: the game turns it off while the humanoid rides inside another form.
    bool touch_jump = true;

    void update() override;
    void on_disable() override;
    void on_destroy() override { on_disable(); }
    void on_gui(engine::Gui& gui) override;

    bool grounded() const { return grounded_; }
    // Units per second along the facing in the last frame (negative backwards).
    float forward_speed() const { return forward_speed_; }

  private:
    bool ground_below() const;

    bool grounded_ = true;
    float vertical_speed_ = 0;
    float ground_height_ = 0;  // where a jump without a body took off, and so where it lands
    float forward_speed_ = 0;
};

}  // namespace platform
