#pragma once
// Removes its object a set time after it starts (effects, fragments).
#include "engine/engine.h"

class Destory_Time : public engine::Behaviour {
  public:
    float time = 0;

    void start() override;
};
