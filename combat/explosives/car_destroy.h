#pragma once
// Makes a traffic car destructible by the player's shots.
#include "engine/engine.h"

class car_destroy : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> destoy_particles;

    // One explosion per call; the car goes 0.1 s after the first.
    void destoy_car();
};
