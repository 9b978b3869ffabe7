#pragma once
// A portal only the flying form may pass: it comes out at the level's exit point and a new group of
// enemies wakes up. A robot form touching it is told to transform first.
#include "engine/engine.h"

class Dron_Portal : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> NewEnemies;  // inactive until the flying form passes

    static constexpr const char* kWarning =
        "warning! \n you have to <color=red>transform</color> yourself to enter this portal";

    void on_enable() override;
    void on_trigger_enter(engine::Collider& other) override;
    // The flying form `who` goes through: out at the level's exit facing the new group, which wakes up;
    // the portal is removed. Also how a restart from the portal puts the Zindle back beyond it.
    void pass(engine::SceneObject& who);
};
