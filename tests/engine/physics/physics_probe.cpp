/*
 * Describes PhysicsProbe to the engine's type registry with one field, label.
 */
#include "physics_probe.h"

ENGINE_COMPONENT(physics_test::PhysicsProbe, "PhysicsProbe") {
    t.field("label", &physics_test::PhysicsProbe::label);
}

void physics_test::register_probe() {
    engine::register_type<PhysicsProbe>();
}
