#pragma once
// Keeps its object turned toward a source object.
#include "engine/engine.h"

class Camera_LookAt : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> Source;

    void update() override;
};
