#pragma once
// Button-only steering for the flying form: hold-buttons climb and sink it and slide it left and
// right; it never turns and never moves forward or back.
#include "engine/engine.h"
#include "platform/controllers/flyer_controller.h"

class input_methed : public engine::Behaviour {
  public:
    engine::Ref<platform::FlyerController> droneMovementScript;  // the one on this object, at start

    void start() override;

    void Pointer_down_upward();
    void Pointer_up_upward();
    void Pointer_down_downward();
    void Pointer_up_downward();
    void Pointer_down_left();
    void Pointer_up_left();
    void Pointer_down_right();
    void Pointer_up_right();

  private:
    void feed(float platform::FlyerController::*which, float value);
};
