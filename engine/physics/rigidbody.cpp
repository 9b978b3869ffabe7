/*
 * Collects what scripts ask of a body and keeps it registered with the PhysicsWorld while enabled.
 * Lasting pushes gather in pending_force_ for the next step, while instant ones change velocity
 * right away. Disabling and destroying both take the body out again.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/physics/physics_world.h"

namespace engine {

void Rigidbody::add_force(const Vec3& force, ForceMode mode) {
    if (is_kinematic) return;
    // The floor keeps the divisions below finite when mass is zero or negative: at mass 0, an
    // impulse of 1 adds 10000 to velocity.
    const float m = std::max(mass, 1.0e-4f);
    switch (mode) {
        case ForceMode::force:
            pending_force_ += force;
            break;
        case ForceMode::acceleration:
            // Scaled by mass to share one sum with plain forces: 3 at mass 2 adds 6.
            pending_force_ += force * m;
            break;
        case ForceMode::impulse:
            velocity += force / m;
            break;
        case ForceMode::velocity_change:
            velocity += force;
            break;
    }
}

void Rigidbody::on_enable() {
    engine().module<PhysicsWorld>().add_body(*this);
}

void Rigidbody::on_disable() {
    // Unlike on_enable(), this accepts a null module and then does nothing.
    if (auto* w = engine().find_module<PhysicsWorld>()) w->remove_body(*this);
}

void Rigidbody::on_destroy() {
    if (auto* w = engine().find_module<PhysicsWorld>()) w->remove_body(*this);
}

ENGINE_COMPONENT(Rigidbody, "Rigidbody") {
    t.field("mass", &Rigidbody::mass).doc("mass; heavier bodies push lighter ones");
    t.field("drag", &Rigidbody::drag).doc("fraction of velocity lost per second (1 - e^-drag)");
    t.field("angular_drag", &Rigidbody::angular_drag)
        .doc("fraction of spin lost per second (1 - e^-angular_drag)");
    t.field("use_gravity", &Rigidbody::use_gravity).doc("gravity pulls it down");
    t.field("is_kinematic", &Rigidbody::is_kinematic)
        .doc("moved only by its transform, not by forces or collisions");
    t.field("velocity", &Rigidbody::velocity).doc("velocity at the start, units a second in world axes");
    t.field("angular_velocity", &Rigidbody::angular_velocity)
        .doc("spin at the start, degrees a second about each world axis");
}

}  // namespace engine
