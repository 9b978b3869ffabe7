#pragma once
// The flying robot: moves, climbs and turns from the axes and keys, or, with use_custom_input, from
// eight feeds that on-screen controls write. It moves in physics steps so that the camera and any
// physics following it agree; with a dynamic rigid body it flies by the body's velocity.
#include "engine/engine.h"

namespace platform {

class FlyerController : public engine::Behaviour {
  public:
    bool use_custom_input = false;

    // Custom feeds: 1 full input in that direction, 0 none. Opposite feeds combine
    // (forward - backward and so on), each result limited to -1..1.
    float forward = 0;
    float backward = 0;
    float leftward = 0;
    float rightward = 0;
    float upward = 0;
    float downward = 0;
    float rotate_left = 0;
    float rotate_right = 0;

    float move_speed = 8.0f;    // units per second, forward and sideways
    float climb_speed = 4.0f;   // units per second, up and down
    float turn_speed = 90.0f;   // degrees per second
    float mouse_turn = 0.3f;    // degrees per pixel of "Mouse X" (mouse look, keyboard mode only)
    bool limit_height = false;  // keep the height between min_height and max_height
    float min_height = 0.5f;
    float max_height = 30.0f;

    void fixed_update() override;
    void update() override;
    void on_disable() override;
    void on_destroy() override { on_disable(); }
    void on_gui(engine::Gui& gui) override;

    // The input the last physics step acted on, each in -1..1.
    struct Command {
        float forward = 0, strafe = 0, climb = 0, turn = 0;
    };
    const Command& command() const { return command_; }
    Command read_input() const;

  private:
    Command command_;
    // Degrees of mouse or finger look gathered over the frames since the last physics step: "Mouse X"
    // is a frame's pixels, and a frame may run no physics step or several.
    float look_degrees_ = 0;
};

}  // namespace platform
