#pragma once
// Writes the controls of the form that is out (or of the start form before play) into a text on the
// objective and pause panels, for the input in use: the keys the input map gives the actions while a
// keyboard, mouse or controller was used last, the on-screen controls after a touch.
#include "engine/engine.h"
#include "engine/ui/ui.h"

class ControlsHint : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> text;

    void on_enable() override;
    void update() override;

    // The text for a form: 0 the Zindle, 1 the humanoid, 2 the car (the start-form numbering).
    static std::string controls_of(int form, bool touch = false);
};
