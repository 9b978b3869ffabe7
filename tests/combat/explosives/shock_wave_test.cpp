#include "combat/explosives/ShockWave.h"

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "platform/shatter/shatter_service.h"
#include "support/world.h"

namespace {

using engine::SceneObject;
using testing_support::World;

int fragments(engine::Engine& e) {
    int n = 0;
    e.visit_objects([&](SceneObject& o) {
        if (o.get_component<platform::ShatterFragment>()) ++n;
        return true;
    });
    return n;
}

// The wave grows over a crate and a parked car; each is shattered as the sphere reaches it, once.
TEST(ShockWave, ShattersWhatItReaches) {
    World world;
    SceneObject& wave = world.create("ShockWave");
    auto& sphere = wave.add_component<engine::SphereCollider>();
    sphere.is_trigger = true;
    sphere.radius = 0.5f;
    wave.add_component<ShockWave>();
    wave.transform().local_scale = {1, 1, 1};

    SceneObject& crate = world.create("Crate");
    crate.transform().local_position = {4, 0, 0};
    crate.add_component<engine::BoxCollider>();
    SceneObject& car = world.create("Car");
    car.transform().local_position = {0, 0, -9};
    car.add_component<engine::BoxCollider>();

    world.step(3);
    EXPECT_TRUE(crate.active_self());
    EXPECT_EQ(fragments(world.engine()), 0);

    wave.transform().local_scale = {8, 8, 8};  // radius 4: reaches the crate's face at 3.5
    world.step(2);
    EXPECT_FALSE(crate.active_self());
    EXPECT_TRUE(car.active_self());
    const int after_crate = fragments(world.engine());
    EXPECT_GT(after_crate, 0);

    wave.transform().local_scale = {20, 20, 20};
    world.step(2);
    EXPECT_FALSE(car.active_self());
    EXPECT_EQ(fragments(world.engine()), 2 * after_crate);  // the crate's fragments set nothing else off
}

}  // namespace
