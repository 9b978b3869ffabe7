#pragma once
// Pointer events that UI elements (and anything clickable) receive.
namespace engine {

class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void on_pointer_down() {}
    virtual void on_pointer_up() {}
    virtual void on_pointer_click() {}
    // A drag (a stick, a slider) keeps its finger when it leaves the element; a button lets go.
    virtual bool keeps_pointer_off_element() const { return false; }
};

}  // namespace engine
