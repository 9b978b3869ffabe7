#pragma once
// Cameras draw the scene in depth order; a camera is active while its object is active and it is enabled.
#include "engine/core/scene_object.h"

namespace engine {

class Camera : public Behaviour {
  public:
    float depth = 0;
    float field_of_view = 60;  // vertical, degrees
    float near_plane = 0.3f;
    float far_plane = 1000;
    Color background{0.19f, 0.3f, 0.47f, 1};
    // The scene's main camera: the active camera tagged "MainCamera", else the active one of greatest depth.
    static Camera* main();
};

}  // namespace engine
