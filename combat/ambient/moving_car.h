#pragma once
// Spawns one traffic car and drives it back and forth between two points at a jittering speed.
#include "engine/engine.h"

class moving_car : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> car;
    engine::Ref<engine::SceneObject> pos1, pos2;  // the car starts at pos1; swapped on every arrival
    float speed = 0;                              // of the last movement step, units per second

    // The spawned car, or null once it has been destroyed.
    engine::SceneObject* spawned() const { return container.get(); }

    void start() override;
    void fixed_update() override;

  private:
    void move_step(float dt);

    engine::Ref<engine::SceneObject> temp;
    engine::Ref<engine::SceneObject> container;
};
