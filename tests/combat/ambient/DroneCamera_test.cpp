// The flying form's camera catches up with its flyer in the physics step only.
#include "combat/ambient/DroneCamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/world.h"

using namespace engine;

TEST(DroneCamera, FollowsTheFlyerOnlyInFramesWithAPhysicsStep) {
    testing_support::World world;
    Time::set_fixed_delta(0.1f);  // six frames per physics step
    SceneObject& flyer = world.create("Zindle");
    auto& cam = world.add<DroneCamera>("DroneCamera");
    cam.target = Ref<Transform>(&flyer.transform());
    // Without smoothing the camera reaches its place in a single physics step, so the narrow
    // tolerance below can tell a step from no step.
    cam.smoothing = 0;
    world.step();
    int physics_frames = 0;
    for (int frame = 1; frame <= 24; ++frame) {
        flyer.transform().set_position({0, 0, static_cast<float>(frame)});
        const double fixed_before = world.engine().clock().fixed_time;
        world.step();
        const bool had_step = world.engine().clock().fixed_time > fixed_before;
        physics_frames += had_step;
        // The flyer faces along +z, so the camera belongs cam.distance behind it: at frame 10 its
        // z should be 10 - distance.
        const bool caught_up = std::abs(cam.transform().position().z - (frame - cam.distance)) < 1e-4f;
        // Checks both directions: the camera must have caught up in a frame with a physics step,
        // and must lag behind in a frame without one.
        EXPECT_EQ(caught_up, had_step) << "frame " << frame;
    }
    // 24 frames at six per step make about four steps; asking for three allows for rounding and
    // still rules out a run without any.
    EXPECT_GE(physics_frames, 3);
}

TEST(DroneCamera, IsRegisteredWithItsBaseCameraSettings) {
    const TypeInfo* info = TypeRegistry::instance().find("DroneCamera");
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->create, nullptr);
    EXPECT_NE(info->find_field("first_person"), nullptr);
    EXPECT_NE(info->find_field("distance"), nullptr);
}
