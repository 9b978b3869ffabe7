#pragma once
// What physics hands to game code: contacts, ray-cast hits, and the queries on the running engine.
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

// Layer masks are bit sets over the 32 collider layers; -1 is every layer.
constexpr int all_layers = -1;

struct ContactPoint {
    Vec3 point{0, 0, 0};   // on the other collider's surface
    Vec3 normal{0, 1, 0};  // the other collider's surface normal there, pointing at the receiver
};

// Given to on_collision_enter(): what the receiver touched.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's rigid body; null for a static collider
    std::vector<ContactPoint> contacts;
    SceneObject* object() const;
    Transform* transform() const;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
    float distance = 0;
    SceneObject* object() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

// Queries on the physics of the running engine. They see the world as of the last physics step,
// plus whatever moved since the frame phase that last synchronised it (see PhysicsWorld).
class Physics {
  public:
    static constexpr int all_layers = ::engine::all_layers;
    // The nearest collider whose layer is in `layer_mask` along the ray. A ray that starts inside a
    // collider does not hit that collider. Trigger colliders count only with `hit_triggers`.
    static std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction,
                                             float max_distance = std::numeric_limits<float>::infinity(),
                                             int layer_mask = all_layers, bool hit_triggers = false);
    // Every collider in `layer_mask` that overlaps the sphere, in creation order.
    static std::vector<Collider*> overlap_sphere(const Vec3& center, float radius,
                                                 int layer_mask = all_layers, bool hit_triggers = false);
    static Vec3 gravity();
    static void set_gravity(const Vec3& g);
};

}  // namespace engine
