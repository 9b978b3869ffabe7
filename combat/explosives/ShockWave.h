#pragma once
// The blast's shock wave: shatters whatever enters its trigger volume.
#include "engine/engine.h"

class ShockWave : public engine::Behaviour {
  public:
    void on_trigger_enter(engine::Collider& other) override;
};
