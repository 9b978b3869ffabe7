#pragma once
// The bounds of a level's world. A form whose body drops below `floor_height` (off a ledge, through a
// gap) is put back at the level's start point, or fails the attempt when `fail_on_fall` is set. Every
// form, the flying one too, is held inside the walls' box (x and z from `x_min` to `x_max` and `z_min`
// to `z_max`; an empty box holds nothing) and below `ceiling`, at whatever height it flies over the
// walls. It sits on the level's root, so it watches only while that level is played.
#include "engine/engine.h"

class LevelBounds : public engine::Behaviour {
  public:
    float floor_height = -10;
    bool fail_on_fall = false;
    float x_min = 0, x_max = 0, z_min = 0, z_max = 0;
    float ceiling = 30;

    void update() override;
    void fixed_update() override;

  private:
    // Puts every form that is out back inside the box, stopping its motion outward.
    void hold_inside();
};
