#pragma once
// Cameras draw the scene in depth order; a camera is active while its object is active and it is enabled.
#include <string>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine {

class Engine;

class Camera : public Behaviour {
  public:
    float depth = 0;
    float field_of_view = 60;  // vertical, degrees
    float near_plane = 0.3f;
    float far_plane = 1000;
    Color background{0.19f, 0.3f, 0.47f, 1};
    // The scene's main camera: the active camera tagged "MainCamera", else the active one of greatest depth.
    static Camera* main();
    // Every active camera of the running engine, lowest depth first (scene order among equals).
    static std::vector<Camera*> all_in_depth_order();

    // World to view space; the camera looks along +Z of view space (scale is ignored).
    glm::mat4 view_matrix() const;
    glm::mat4 projection_matrix(float aspect) const;
    // Pixels from the bottom-left corner of a screen of `screen` pixels; z is the distance in front
    // of the camera (negative behind it).
    Vec3 world_to_screen_point(const Vec3& world, const Vec2& screen) const;
    // The inverse: a pixel and a distance in front of the camera to a world point.
    Vec3 screen_to_world_point(const Vec3& pixel_and_distance, const Vec2& screen) const;
};

// Loads the running scene again from its file (F5 in the window), for a designer who changed it.
// Cameras whose object has the same path in the new scene are put back where they were, so the view
// stays put unless the scene moves them itself. Returns an error text (the running scene then stays),
// or "".
std::string reload_scene_keeping_cameras(Engine& engine);

}  // namespace engine
