#pragma once
// A flying enemy's add-on: while the player's flying form is inside its trigger volume it faces it and
// holds its own weapon's trigger.
#include "engine/engine.h"

class Drone_AI : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> Player;
    bool isLooking = false;

    void update() override;
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;
};
