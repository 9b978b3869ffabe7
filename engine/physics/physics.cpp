/*
 * Forwards the static queries and gravity calls to the PhysicsWorld of the current engine, and
 * finds the object, transform and body behind the collider of a contact or ray hit.
 */
#include "engine/physics/physics.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

SceneObject* Collision::object() const {
    return collider ? &collider->object() : nullptr;
}
Transform* Collision::transform() const {
    return collider ? &collider->transform() : nullptr;
}

SceneObject* RaycastHit::object() const {
    return collider ? &collider->object() : nullptr;
}
Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}
// Searched for at the time of the call, so the answer can change after the hit if bodies come or
// go.
Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attached_rigidbody() : nullptr;
}

std::optional<RaycastHit> Physics::raycast(const Vec3& origin, const Vec3& direction, float max_distance,
                                           int layer_mask, bool hit_triggers) {
    // The mask -1 converts to a value with all 32 bits set, so it matches layers 0..31. A
    // zero-length direction gives no hit.
    return Engine::current().module<PhysicsWorld>().raycast(origin, direction, max_distance,
                                                            static_cast<uint32_t>(layer_mask), hit_triggers);
}

std::vector<Collider*> Physics::overlap_sphere(const Vec3& center, float radius, int layer_mask,
                                               bool hit_triggers) {
    // A negative or non-finite radius gives an empty list.
    return Engine::current().module<PhysicsWorld>().overlap_sphere(
        center, radius, static_cast<uint32_t>(layer_mask), hit_triggers);
}

Vec3 Physics::gravity() {
    return Engine::current().module<PhysicsWorld>().gravity();
}

void Physics::set_gravity(const Vec3& g) {
    // Ignored when a component of g is not finite.
    Engine::current().module<PhysicsWorld>().set_gravity(g);
}

}  // namespace engine
