#pragma once
// The run-fast button: for now it only reports its presses in the log.
#include "engine/engine.h"

class runFast : public engine::Behaviour {
  public:
    void Pointer_Down();
    void Pointer_Up();
    void pressed();
};
