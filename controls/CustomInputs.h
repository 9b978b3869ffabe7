#pragma once
// Touch steering for the flying form: the on-screen stick moves it over the ground every frame, and
// four hold-buttons climb, sink and turn it.
#include "engine/engine.h"
#include "platform/controllers/flyer_controller.h"
#include "platform/controllers/joystick.h"

class CustomInputs : public engine::Behaviour {
  public:
    engine::Ref<platform::Joystick> joystick1;
    engine::Ref<platform::FlyerController> droneMovementScript;  // the one on this object, at start

    void start() override;
    void update() override;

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
