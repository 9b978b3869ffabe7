#pragma once
// A small bar that floats in the world facing the camera (health over a unit): a dark frame with a
// coloured fill. It keeps a minimum size on screen so that it reads at a distance.
#include "engine/core/scene_object.h"

namespace engine {

class WorldBar : public Behaviour {
  public:
    float fill = 1;                      // 0..1
    Vec2 size{1.4f, 0.16f};              // world units
    Vec3 offset{0, 2.5f, 0};             // from the object's position, in world axes
    float min_screen_height = 0.008f;    // fraction of the view's height
    Color full{0.18f, 0.85f, 0.35f, 1};  // fill colour when full
    Color empty{1.0f, 0.19f, 0.25f, 1};  // fill colour near empty
    Color frame{0.05f, 0.06f, 0.09f, 0.85f};
    bool hide_when_full = false;
};

}  // namespace engine
