#pragma once
// Spins a loading icon in the plane of the screen by a fixed step per frame.
#include "engine/engine.h"

class LoadingRotation : public engine::Behaviour {
  public:
    bool flag = false;  // true: clockwise (-5 degrees a frame), false: +5

    void update() override;
};
