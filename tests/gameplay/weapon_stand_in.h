#pragma once
// A form's weapon reduced to its activation steps, counted.
#include "engine/core/scene_object.h"
#include "gameplay/WeaponActivation.h"

class WeaponStandIn : public engine::Behaviour, public WeaponActivation {
  public:
    int activations = 0;
    void run_activation_steps() override { ++activations; }
};
