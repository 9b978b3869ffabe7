// Colliders and bodies loaded from a scene file.
#include <gtest/gtest.h>

#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "physics_probe.h"

using namespace engine;
using physics_test::PhysicsProbe;

TEST(PhysicsScene, ColliderFieldsComeFromTheFile) {
    physics_test::register_probe();
    testing_support::World w(physics_test::one_step_per_frame());
    // load_fixture returns the error text, so an empty string means the scene loaded.
    ASSERT_EQ(w.load_fixture("physics_drop"), "");
    // 100 steps of 0.02 s are 2 s, time for the ball to fall through the zone and settle.
    w.step(100);

    SceneObject* ball = w.find("Ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_FLOAT_EQ(ball->get_component<Rigidbody>()->mass, 2.0f);
    EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.02f) << "it fell and rests on the ground";

    const auto& zone = *w.find("Zone")->get_component<PhysicsProbe>();
    // One enter and one exit show that the ball passed through the trigger without being stopped
    // and did not come back into it.
    EXPECT_EQ(zone.count("enter"), 1);
    EXPECT_EQ(zone.count("exit"), 1);
    const auto& ground = *w.find("Ground")->get_component<PhysicsProbe>();
    EXPECT_EQ(ground.count("contact"), 1);

    // The trigger's layer, and the capsule lying along X, offset along Z.
    auto zone_hit = Physics::raycast({0, 10, 0}, {0, -1, 0}, 20, 1 << 4, true);
    ASSERT_TRUE(zone_hit);
    EXPECT_EQ(zone_hit->object()->name, "Zone");
    // The same capsule is probed twice from above: at x = 6.9, z = 1 the ray meets it far out
    // along X, while at z = 0 it has to miss.
    auto log_hit = Physics::raycast({6.9f, 10, 1}, {0, -1, 0}, 20);
    ASSERT_TRUE(log_hit);
    EXPECT_EQ(log_hit->object()->name, "Log");
    EXPECT_FALSE(Physics::raycast({5, 10, 0}, {0, -1, 0}, 10)) << "the capsule sits 1 unit along Z";
}

TEST(PhysicsScene, AWrongFieldNamesTheFileTheObjectAndTheField) {
    testing_support::World w;
    // The error text must lead an author to the mistake, so the file, the object and the quoted
    // field are each looked for.
    const std::string error = w.load_fixture("physics_bad_size");
    EXPECT_NE(error.find("physics_bad_size.json"), std::string::npos) << error;
    EXPECT_NE(error.find("Crate"), std::string::npos) << error;
    EXPECT_NE(error.find("'size'"), std::string::npos) << error;
    EXPECT_EQ(w.find("Crate"), nullptr) << "nothing of a failed load runs";
}
