#pragma once
// The floor of a level's world: a form whose body drops below `floor_height` (off a ledge, through a
// gap) is put back at the level's start point, or fails the attempt when `fail_on_fall` is set. It sits
// on the level's root, so it watches only while that level is played.
#include "engine/engine.h"

class LevelBounds : public engine::Behaviour {
  public:
    float floor_height = -10;
    bool fail_on_fall = false;

    void update() override;
};
