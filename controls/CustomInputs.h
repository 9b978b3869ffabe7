#pragma once
// Touch steering for the flying form: the on-screen stick moves it over the ground every frame, and
// four hold-buttons climb, sink and turn it.
#include "controls/FlyerHoldButtons.h"
#include "platform/controllers/joystick.h"

class CustomInputs : public FlyerHoldButtons {
  public:
    CustomInputs()
        : FlyerHoldButtons(&platform::FlyerController::rotate_left,
                           &platform::FlyerController::rotate_right) {}

    engine::Ref<platform::Joystick> joystick1;

    void start() override;
    void update() override;
};
