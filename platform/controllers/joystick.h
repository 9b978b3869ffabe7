#pragma once
// The on-screen stick: a UI element that turns a pointer's drag from the handle's rest point into
// horizontal and vertical values in -1..1, and springs back to 0 when let go.
#include "engine/engine.h"
#include "engine/ui/ui.h"

namespace platform {

class Joystick : public engine::Behaviour, public engine::PointerHandler {
  public:
    // The knob drawn over the stick, moved with the drag; optional.
    engine::Ref<engine::UIRect> handle;
    // Drag distance that gives full input, in halves of the stick's size (1: its edge).
    float handle_range = 1.0f;
    // Part of the range, from the centre, that still reads 0.
    float dead_zone = 0.1f;

    float horizontal() const { return value_.x; }
    float vertical() const { return value_.y; }
    bool dragging() const { return dragging_; }

    // Sets the values as if the stick were held there (tests and scripted runs); a drag or a release
    // replaces them.
    void set_values(float h, float v);

    void awake() override;
    void update() override;
    void on_disable() override;
    void on_pointer_down() override;
    bool keeps_pointer_off_element() const override { return true; }
    void on_pointer_up() override;

  private:
    void release();
    void follow_pointer(const engine::Vec2& pointer);

    engine::Vec2 value_{0, 0};
    bool dragging_ = false;
    engine::Vec2 handle_rest_{0, 0};  // the handle's offset at rest
};

}  // namespace platform
