// How colliders are filed in the broadphase: static colliders switched on later go straight among the
// resting ones; one walked by its transform is among the moving ones while it walks and rests among
// the others when it stops. None of it may change what touches what or what a query finds.
#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "physics_probe.h"

using namespace engine;
using physics_test::PhysicsProbe;

TEST(Broadphase, AStaticColliderSwitchedOnLaterHoldsUpABodyAndIsHitAtOnce) {
    physics_test::register_probe();
    testing_support::World w(physics_test::one_step_per_frame());
    // Scenery that has long come to rest, the platform among it switched off.
    for (int i = 0; i < 50; ++i) {
        SceneObject& block = w.create("Block");
        block.transform().local_position = {-25.0f + static_cast<float>(i), 0, 10};
        block.add_component<BoxCollider>();
    }
    SceneObject& platform = w.create("Platform");
    auto& deck = platform.add_component<BoxCollider>();
    deck.size = {4, 1, 4};
    deck.set_enabled(false);
    w.step(10);

    auto& physics = w.engine().module<PhysicsWorld>();
    deck.set_enabled(true);
    const auto hit = physics.raycast({0, 5, 0}, {0, -1, 0}, 10, ~0u, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->object(), &platform);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);

    SceneObject& ball = w.create("Ball");
    ball.transform().local_position = {0, 3, 0};
    ball.add_component<SphereCollider>().radius = 0.5f;
    ball.add_component<Rigidbody>();
    auto& probe = ball.add_component<PhysicsProbe>();
    w.step(100);
    EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.05f) << "rests on the deck";
    EXPECT_GE(probe.count("contact"), 1);
}

TEST(Broadphase, AWalkingColliderMeetsOnlyWhatItsShapeTouches) {
    physics_test::register_probe();
    testing_support::World w(physics_test::one_step_per_frame());
    SceneObject& zone = w.create("Zone");
    zone.transform().local_position = {0, 0, 1.3f};
    auto& box = zone.add_component<BoxCollider>();
    box.size = {2, 2, 1};  // its near face at z = 0.8, 0.3 beyond the walker's side
    box.is_trigger = true;
    auto& zone_probe = zone.add_component<PhysicsProbe>();
    SceneObject& walker = w.create("Walker");
    walker.transform().local_position = {-5, 0, 0};
    walker.add_component<SphereCollider>().radius = 0.5f;
    auto& mover = walker.add_component<physics_test::Mover>();
    mover.velocity = {2, 0, 0};
    auto& physics = w.engine().module<PhysicsWorld>();

    w.step(250);  // 5 s: from x = -5 to x = 5, past the zone
    EXPECT_TRUE(zone_probe.heard.empty()) << "passing 0.3 away is no overlap";
    mover.velocity = {0, 0, 0};
    w.step(10);  // at rest: Bullet files it among the resting proxies
    EXPECT_FALSE(physics.raycast({8, 0, 0.75f}, {-1, 0, 0}, 6, ~0u, false)) << "just beside it";
    EXPECT_TRUE(physics.raycast({8, 0, 0.25f}, {-1, 0, 0}, 6, ~0u, false));

    // Back into the zone from rest.
    mover.velocity = {-2, 0, 1};
    w.step(100);
    EXPECT_EQ(zone_probe.count("enter"), 1);
    EXPECT_GT(zone_probe.count("stay"), 0);
}

TEST(Broadphase, AStaticColliderSwitchedOnInsideARestingTriggerEntersIt) {
    physics_test::register_probe();
    testing_support::World w(physics_test::one_step_per_frame());
    SceneObject& zone = w.create("Zone");
    auto& box = zone.add_component<BoxCollider>();
    box.size = {4, 4, 4};
    box.is_trigger = true;
    auto& zone_probe = zone.add_component<PhysicsProbe>();
    w.step(10);  // the trigger has come to rest
    SceneObject& post = w.create("Post");
    post.add_component<BoxCollider>();
    w.step(5);
    EXPECT_EQ(zone_probe.count("enter"), 1);
}
