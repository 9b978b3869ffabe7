#pragma once
// Pointer events that UI elements (and anything clickable) receive.
namespace engine {

class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void on_pointer_down() {}
    virtual void on_pointer_up() {}
    virtual void on_pointer_click() {}
};

}  // namespace engine
