// Colliders and bodies leaving a crowded world, in any order: each removal ends its own pairs and
// nothing else's.
#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "physics_probe.h"

using namespace engine;
using physics_test::PhysicsProbe;

TEST(Removal, EachLeavingColliderEndsOnlyItsOwnOverlaps) {
    testing_support::World w(physics_test::one_step_per_frame());
    SceneObject& zone = w.create("Zone");
    auto& box = zone.add_component<BoxCollider>();
    // The zone reaches from x = -10 to 10 and the balls' centres go from -8 to 6 in steps of 2, so
    // all eight overlap it from the start.
    box.size = {20, 2, 2};
    box.is_trigger = true;
    auto& probe = zone.add_component<PhysicsProbe>();
    std::vector<SphereCollider*> balls;
    for (int i = 0; i < 8; ++i) {
        SceneObject& b = w.create("Ball " + std::to_string(i));
        b.transform().local_position = {-8.0f + 2.0f * static_cast<float>(i), 0, 0};
        balls.push_back(&b.add_component<SphereCollider>());
    }
    w.step(2);
    ASSERT_EQ(probe.count("enter"), 8);
    // The middle one, the newest, the oldest: every place in the world's lists.
    for (int i : {3, 7, 0, 5}) {
        // Emptied each round, so the exit counted below can only come from the ball switched off
        // just now.
        probe.heard.clear();
        balls[static_cast<size_t>(i)]->set_enabled(false);
        w.step();
        ASSERT_EQ(probe.count("exit"), 1) << "ball " << i;
        EXPECT_EQ(probe.heard.front().other, "Ball " + std::to_string(i));
    }
    probe.heard.clear();
    w.step();
    EXPECT_EQ(probe.count("stay"), 4) << "the four left still overlap";
    EXPECT_EQ(probe.count("exit"), 0);
    balls[3]->set_enabled(true);
    w.step();
    EXPECT_EQ(probe.count("enter"), 1) << "one that comes back enters again";
    // Six are the zone, the four balls left after the loop and ball 3, switched on again.
    EXPECT_EQ(w.engine().module<PhysicsWorld>().collider_count(), 6u);
}

TEST(Removal, ABodyThatLosesAMemberKeepsTheOthers) {
    testing_support::World w;
    SceneObject& ground = w.create("Ground");
    ground.transform().local_position = {0, -0.5f, 0};
    ground.add_component<BoxCollider>().size = {20, 1, 20};
    SceneObject& cart = w.create("Cart");
    cart.transform().local_position = {0, 3, 0};
    cart.add_component<Rigidbody>();
    std::vector<BoxCollider*> parts;
    // The cart is given no collider of its own: the boxes of its children at x = -1, 0 and 1 make
    // up the shape of its body.
    for (int i = 0; i < 3; ++i) {
        SceneObject& part = w.create("Part", &cart);
        part.transform().local_position = {-1.0f + static_cast<float>(i), 0, 0};
        parts.push_back(&part.add_component<BoxCollider>());
    }
    w.step();
    parts[1]->set_enabled(false);  // the middle member
    w.step_seconds(3);
    // The ground's top is at -0.5 + 1/2 = 0, so a cart centre at 0.5 means that the boxes, level
    // with it, stand on the ground by their lower faces.
    EXPECT_NEAR(cart.transform().position().y, 0.5f, 0.05f) << "it rests on the two boxes left";
    // Without its body, the members stand as static colliders where they are.
    w.engine().destroy(*cart.get_component<Rigidbody>());
    w.step(3);
    // The ground and the two parts still switched on.
    EXPECT_EQ(w.engine().module<PhysicsWorld>().collider_count(), 3u);
    auto hit = Physics::raycast({-1, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, parts[0]);
}

// A body and collider added after others left take their kept slots; they must start as fresh ones
// would, with their own shape, and fall exactly as in a world where nothing left before them.
TEST(Removal, ABodyAddedAfterOthersLeftFallsAsInAFreshWorld) {
    // Runs the same ground and ball in both cases and returns the ball's position after each of 90
    // steps; the crates that come and go first are the sole difference.
    auto fall = [](bool others_left_first) {
        testing_support::World w(physics_test::one_step_per_frame());
        SceneObject& ground = w.create("Ground");
        ground.transform().local_position = {0, -0.5f, 0};
        ground.add_component<BoxCollider>().size = {20, 1, 20};
        if (others_left_first) {
            // The crates get a box shape and their own mass, velocity and spin, so a value left
            // behind in a reused slot would show in the ball's path.
            std::vector<SceneObject*> crates;
            for (int i = 0; i < 3; ++i) {
                SceneObject& crate = w.create("Crate");
                crates.push_back(&crate);
                crate.transform().local_position = {static_cast<float>(i) * 3, 4, 2};
                crate.add_component<BoxCollider>().size = {2, 2, 2};
                auto& rb = crate.add_component<Rigidbody>();
                rb.mass = 5;
                rb.velocity = {1, 0, 0};
                rb.angular_velocity = {0, 90, 0};
            }
            w.step(30);
            for (SceneObject* crate : crates) w.engine().destroy(*crate);
            w.step();
        }
        SceneObject& ball = w.create("Ball");
        ball.transform().local_position = {1, 3, -1};
        ball.add_component<SphereCollider>().radius = 0.25f;
        ball.add_component<Rigidbody>().velocity = {0.5f, 0, 0};
        std::vector<Vec3> path;
        for (int i = 0; i < 90; ++i) {
            w.step();
            path.push_back(ball.transform().position());
        }
        EXPECT_EQ(w.engine().module<PhysicsWorld>().collider_count(), 2u);
        // The ray starts at y = 5 and ends at 5 - 4.5 = 0.5, above the ground's top at 0, so the
        // ground can't be what it hits.
        EXPECT_FALSE(Physics::raycast({6, 5, 2}, {0, -1, 0}, 4.5f)) << "no crate is left where one fell";
        return path;
    };
    const std::vector<Vec3> fresh = fall(false);
    EXPECT_NEAR(fresh.back().y, 0.25f, 0.02f) << "it rests on its own radius";
    // Compares all 90 positions and not just the last, so a difference on the way down counts even
    // if both balls come to rest in the same place.
    EXPECT_EQ(fall(true), fresh);
}
