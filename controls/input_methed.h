#pragma once
// Button-only steering for the flying form: hold-buttons climb and sink it and slide it left and
// right; it never turns and never moves forward or back.
#include "controls/FlyerHoldButtons.h"

class input_methed : public FlyerHoldButtons {
  public:
    input_methed()
        : FlyerHoldButtons(&platform::FlyerController::leftward, &platform::FlyerController::rightward) {}

    void start() override;
};
