#pragma once
// The flying form's camera: follows in the physics step, in step with the flyer that moves there.
#include "platform/controllers/flyer_camera.h"

class DroneCamera : public platform::FlyerCamera {
  public:
    DroneCamera() { set_follow_in_fixed_step(true); }
};
