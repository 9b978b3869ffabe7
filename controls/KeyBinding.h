#pragma once
// Gives an on-screen button its key: when an action of the input map ("Fire", "Missile", "ToCar",
// "Pause"...) is pressed, the button on this object gets the same press a finger or the mouse gives
// it: pointer down and up for a hold-button (PointerEvents), a click for a Button (only while it is
// usable). It acts only while the button is on screen, so each form's keys work while its controls are
// out. The label, when set, shows the key after the button's own text while touch is not the input in
// use.
//
// A mouse press that lands on an on-screen element is the element's own: the button gets it from the
// pointer, not a second time from here.
#include <string>

#include "engine/engine.h"
#include "engine/ui/ui.h"

class KeyBinding : public engine::Behaviour {
  public:
    std::string action;
    engine::Ref<engine::Text> label;              // optional
    engine::Ref<engine::SceneObject> blocked_by;  // optional: no presses while this object is shown

    void start() override;
    void update() override;
    void on_disable() override;

    bool held() const { return held_; }

  private:
    void press();
    void release();
    void show_label();

    bool held_ = false;
    std::string base_text_;
    bool have_base_ = false;
    bool keys_shown_ = true;
};
