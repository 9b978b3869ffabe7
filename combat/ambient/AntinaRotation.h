#pragma once
// Spins its object about the vertical axis by a turn per frame fixed at start-up.
#include "engine/engine.h"

class AntinaRotation : public engine::Behaviour {
  public:
    float speed = 80;  // degrees per second in the scene; degrees per frame once started

    void start() override;
    void update() override;
};
