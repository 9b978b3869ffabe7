#pragma once
// The object-shattering service: breaks an object into short-lived fragments.
//
// shatter(object) deactivates the object and, where it stood, spawns `fragment_count` small boxes
// (a grid over the object's collider bounds, or a unit box without colliders) with rigid bodies that
// fly outward and tumble; each is destroyed `fragment_lifetime` seconds of game time later. Fragments
// draw with the object's material when it has a mesh renderer. Shattering an object that is not
// active, a prefab asset, or a fragment does nothing, so a trigger that shatters whatever enters it
// cannot set off a chain of fragments.
//
//   engine().module<platform::ShatterService>().shatter(object());
#include <memory>

#include "engine/core/module.h"
#include "engine/core/scene_object.h"

namespace engine {
class Engine;
}

namespace platform {

// Marks the objects the service made.
class ShatterFragment : public engine::Component {};

class ShatterService : public engine::EngineModule {
  public:
    explicit ShatterService(engine::Engine& engine) : engine_(engine) {}

    int fragment_count = 8;          // 1 to 27, laid out on a cube grid (rounded up)
    float fragment_lifetime = 2.0f;  // seconds of game time
    float burst_speed = 5.0f;        // units per second, outward
    float fragment_mass = 0.2f;
    int fragment_layer = 0;

    void shatter(engine::SceneObject& object);

  private:
    engine::Engine& engine_;
};

}  // namespace platform
