// Drawing a physics-moved body between fixed steps: the game reads the simulated pose, only the drawn
// one is blended.
#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "support/world.h"

using namespace engine;

namespace {

// Column 3 of the blended local-to-world matrix holds the translation, so this yields the world
// position used for drawing while the transform keeps its simulated pose.
Vec3 drawn(PhysicsWorld& physics, const Transform& t) {
    return Vec3(physics.interpolated(t, t.local_to_world())[3]);
}

}  // namespace

TEST(Interpolation, ABodyIsDrawnBetweenItsLastTwoStepsTheGameReadsTheLastOne) {
    testing_support::WorldOptions options;
    options.frame_time = 0.03;  // 1.5 fixed steps a frame: every other frame has a leftover
    testing_support::World w(options);
    SceneObject& ball = w.create("Ball");
    ball.add_component<SphereCollider>().radius = 0.5f;
    auto& rb = ball.add_component<Rigidbody>();
    rb.use_gravity = false;
    SceneObject& child = w.create("Wheel", &ball);
    child.transform().local_position = {1, 0, 0};
    SceneObject& post = w.create("Post");
    post.transform().local_position = {5, 0, 0};
    post.add_component<BoxCollider>();
    w.step();
    rb.set_velocity({10, 0, 0});
    auto& physics = w.engine().module<PhysicsWorld>();
    for (int frame = 0; frame < 6; ++frame) {
        const float x_before = ball.transform().position().x;
        w.step();
        const float x = ball.transform().position().x;
        const float alpha =
            static_cast<float>(w.engine().clock().accumulator / w.engine().clock().fixed_delta);
        // A 0.03 s frame is longer than one 0.02 s step, so at least one step runs each frame and
        // the simulated x has to grow.
        ASSERT_GT(x, x_before);
        // At 10 units a second one step covers 10 * 0.02 = 0.2 units, so the step before ended at
        // x - 0.2. With 0.01 s left over alpha is 0.5 and the ball is drawn at x - 0.1; with
        // nothing left over it is drawn a whole step behind.
        const float last_step_from = x - 10 * 0.02f;
        EXPECT_NEAR(drawn(physics, ball.transform()).x, last_step_from + alpha * 0.2f, 1e-4f) << frame;
        EXPECT_NEAR(drawn(physics, child.transform()).x, last_step_from + alpha * 0.2f + 1, 1e-4f)
            << "a child is drawn with its body";
        EXPECT_FLOAT_EQ(ball.transform().position().x, x) << "drawing leaves the simulated pose alone";
    }
    EXPECT_EQ(drawn(physics, post.transform()), post.transform().position()) << "static: as it stands";
    // The jump is compared exactly, because any blending with the earlier step poses would draw
    // the ball somewhere short of -3.
    ball.transform().set_position({-3, 0, 0});
    EXPECT_EQ(drawn(physics, ball.transform()), Vec3(-3, 0, 0))
        << "moved by a script: drawn where it was put";
}
