#pragma once
// Sets off a blast where it stands each time the fire input goes down.
#include "engine/engine.h"

class NukeBomb : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> Blast;

    void update() override;
};
