/*
 * Turns pushes from scripts into either an immediate velocity change or a force stored for the
 * next physics step, and keeps the body entered in the physics world between enabling and
 * disabling.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/physics/physics_world.h"

namespace engine {

void Rigidbody::add_force(const Vec3& force, ForceMode mode) {
    if (is_kinematic) return;
    // The floor keeps the impulse division finite when mass is zero or negative.
    const float m = std::max(mass, 1.0e-4f);
    switch (mode) {
        case ForceMode::force:
            pending_force_ += force;
            break;
        case ForceMode::acceleration:
            // Scaled by mass so that mass cancels out later: 3 on a body of mass 2 is stored as a
            // force of 6.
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
    // Looked up with a null check, unlike in on_enable(), so teardown works without a physics
    // world.
    if (auto* w = engine().find_module<PhysicsWorld>()) w->remove_body(*this);
}

void Rigidbody::on_destroy() {
    if (auto* w = engine().find_module<PhysicsWorld>()) w->remove_body(*this);
}

ENGINE_COMPONENT(Rigidbody, "Rigidbody") {
    t.field("mass", &Rigidbody::mass);
    t.field("drag", &Rigidbody::drag);
    t.field("angular_drag", &Rigidbody::angular_drag);
    t.field("use_gravity", &Rigidbody::use_gravity);
    t.field("is_kinematic", &Rigidbody::is_kinematic);
    t.field("velocity", &Rigidbody::velocity);
    t.field("angular_velocity", &Rigidbody::angular_velocity);
}

}  // namespace engine
