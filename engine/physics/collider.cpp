/*
 * Holds what the collider shapes share: world placement, the search for a rigid body, the layer
 * bit, and joining or leaving the physics world as the behaviour is enabled, disabled or
 * destroyed. Shapes fill a ColliderGeometry in geometry(), calling place() for centre and
 * rotation. degenerate() then tells callers whether the result is usable.
 */
#include "engine/physics/collider.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

bool ColliderGeometry::degenerate() const {
    constexpr float kFlat = 1.0e-5f;
    const bool ok = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) &&
                    std::isfinite(half_extents.x) && std::isfinite(half_extents.y) &&
                    std::isfinite(half_extents.z) && std::isfinite(radius) && std::isfinite(height);
    // Comes before the size tests because NaN < kFlat is false and would pass as a good size.
    if (!ok) return true;
    if (shape == ColliderShape::box)
        return half_extents.x < kFlat || half_extents.y < kFlat || half_extents.z < kFlat;
    return radius < kFlat;
}

Rigidbody* Collider::attached_rigidbody() const {
    // A body that is not live is passed over and the walk goes on upward, so a live one on a
    // parent can still count.
    for (SceneObject* o = &object(); o; o = o->parent())
        for (Rigidbody* rb : o->get_components<Rigidbody>())
            if (rb->is_live()) return rb;
    return nullptr;
}

uint32_t Collider::layer_bit() const {
    // The range test comes first because shifting by a negative count or by 32 and more is
    // undefined.
    return layer >= 0 && layer < 32 ? (1u << layer) : 0u;
}

void Collider::place(ColliderGeometry& g) const {
    g.position = transform().transform_point(center);
    g.rotation = transform().rotation();
}

void Collider::on_enable() {
    engine().module<PhysicsWorld>().add_collider(*this);
}

void Collider::on_disable() {
    if (auto* w = engine().find_module<PhysicsWorld>()) w->remove_collider(*this);
}

void Collider::on_destroy() {
    if (auto* w = engine().find_module<PhysicsWorld>()) w->remove_collider(*this);
}

// The fields every shape shares; the shapes register theirs on top.
ENGINE_COMPONENT(Collider, "Collider") {
    t.field("center", &Collider::center).doc("centre of the shape in the object's own space");
    t.field("is_trigger", &Collider::is_trigger).doc("reports overlaps but blocks nothing");
    t.field("layer", &Collider::layer)
        .doc("collision layer, 0..31, that raycasts and overlap tests filter by");
}

}  // namespace engine
