// The humanoid walks along its facing and turns from the axes, and a jump lands where it took off.
#include "platform/controllers/humanoid_controller.h"

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "scripted_input.h"

using namespace engine;
using controllers_test::ControllerTest;
using controllers_test::yaw_of;
using platform::HumanoidController;

namespace {

// Drives a humanoid with scripted axes and the space key and checks its position, yaw and grounded
// state after a set number of frames. The fixture's spawn fixes walking at 3 units per second and
// turning at 90 degrees per second, and leaves the first frame to the test, so input, position or
// a body can be set before it. Most tests run without a body; the last adds a collider and a
// Rigidbody and lets physics carry the humanoid on a ground box.
class HumanoidTest : public ControllerTest {
  protected:
    HumanoidController& spawn(float yaw) {
        auto& h = world.add<HumanoidController>("Humanoid");
        h.walk_speed = 3;
        h.turn_speed = 90;
        h.transform().set_euler_angles({0, yaw, 0});
        return h;
    }
};

}  // namespace

TEST_F(HumanoidTest, WalksAlongItsFacingFromVertical) {
    struct Case {
        float yaw, vertical;
        Vec3 expected;  // after one second
    };
    // Half input at yaw 180 gives 3 * 0.5 = 1.5 units toward -Z, and an axis of 7 gives the same 3
    // units as 1.
    const Case cases[] = {
        {0, 1, {0, 0, 3}}, {0, -1, {0, 0, -3}}, {90, 1, {3, 0, 0}}, {180, 0.5f, {0, 0, -1.5f}},
        {0, 0, {0, 0, 0}}, {0, 7, {0, 0, 3}},  // out-of-range axis is full input
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " vertical " << c.vertical);
        auto& h = spawn(c.yaw);
        Input::set_axis("Vertical", c.vertical);
        // 60 frames are one second. Each is worth 3 / 60 = 0.05 units at full input, so the
        // tolerance of 1e-3 would show a single lost frame.
        world.step(60);
        const Vec3 p = h.transform().position();
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-3f);
        world.engine().destroy(h.object());
        world.step();
    }
}

TEST_F(HumanoidTest, TurnsFromHorizontalWithoutMoving) {
    auto& h = spawn(0);
    Input::set_axis("Horizontal", 1);
    world.step(30);  // half a second at 90 degrees per second
    EXPECT_NEAR(yaw_of(h.transform()), 45, 0.05f);
    Input::set_axis("Horizontal", -1);
    world.step(60);
    // One second of left turn takes the yaw from 45 to -45, which reads as 315.
    EXPECT_NEAR(yaw_of(h.transform()), 315, 0.05f);
    EXPECT_NEAR(glm::length(h.transform().position()), 0, 1e-5f);
}

TEST_F(HumanoidTest, WalkingWhileTurningCurvesTowardTheTurn) {
    auto& h = spawn(0);
    Input::set_axis("Vertical", 1);
    Input::set_axis("Horizontal", 1);
    world.step(60);
    // Turning a quarter circle in one second at 3 units per second gives a radius of about 1.9, so
    // the path ends near (1.9, 0, 1.9), well clear of the 0.5 bounds.
    const Vec3 p = h.transform().position();
    EXPECT_GT(p.x, 0.5f);  // a right turn bends the path toward +X
    EXPECT_GT(p.z, 0.5f);
    EXPECT_NEAR(yaw_of(h.transform()), 90, 0.05f);
}

TEST_F(HumanoidTest, JumpRisesAndLandsAtTheTakeOffHeight) {
    auto& h = spawn(0);
    h.transform().set_position({0, 2, 0});
    // A frame at height 2 comes before the key, so the jump starts from rest there and not from
    // the origin.
    world.step();
    Input::set_key("space", true);
    world.step();
    // Space is down for one frame, so the landing is not followed by another jump.
    Input::set_key("space", false);
    EXPECT_FALSE(h.grounded());
    float highest = 0;
    for (int i = 0; i < 120; ++i) {
        world.step();
        highest = std::max(highest, h.transform().position().y);
    }
    // Take-off is at 2, so this asks for a rise of more than half a unit.
    EXPECT_GT(highest, 2.5f);
    EXPECT_TRUE(h.grounded());
    EXPECT_FLOAT_EQ(h.transform().position().y, 2);
}

TEST_F(HumanoidTest, NoJumpWhenJumpSpeedIsZero) {
    auto& h = spawn(0);
    h.jump_speed = 0;
    world.step();
    Input::set_key("space", true);
    // Space stays held for all 30 frames, so a jump at any of them would have a chance to start.
    world.step(30);
    EXPECT_TRUE(h.grounded());
    EXPECT_FLOAT_EQ(h.transform().position().y, 0);
}

TEST_F(HumanoidTest, WithARigidBodyItWalksOnTheGroundAndJumpsOnlyFromIt) {
    SceneObject& ground = world.create("Ground");
    // The box is 1 unit thick, so its top lies at y = 0, where the feet should come to rest.
    ground.transform().set_position({0, -0.5f, 0});
    ground.add_component<BoxCollider>().size = {50, 1, 50};

    auto& h = spawn(0);
    h.transform().set_position({0, 1, 0});
    auto& shape = h.object().add_component<BoxCollider>();
    shape.size = {0.5f, 2, 0.5f};
    shape.center = {0, 1, 0};  // feet at the object's origin
    h.object().add_component<Rigidbody>();
    // A free fall of 1 unit takes about 0.45 s, which leaves a second to settle.
    world.step_seconds(1.5);  // falls onto the ground and settles
    EXPECT_NEAR(h.transform().position().y, 0, 0.05f);
    EXPECT_TRUE(h.grounded());

    Input::set_axis("Vertical", 1);
    world.step_seconds(1);
    EXPECT_NEAR(h.transform().position().z, 3, 0.3f);
    Input::set_axis("Vertical", 0);

    // A second press in the air does not jump again: the peak is that of one jump at 5 units per second.
    auto peak_of_jump = [&](bool press_again) {
        Input::set_key("space", true);
        world.step();
        Input::set_key("space", false);
        float highest = 0;
        // A jump at 5 units per second lasts about 2 * 5 / 9.81 = 1.02 s, so 90 frames (1.5 s)
        // include the landing.
        for (int i = 0; i < 90; ++i) {
            // About 0.18 s into the jump, while the humanoid is still rising toward its peak at
            // about 0.5 s.
            if (press_again && i == 10) Input::set_key("space", true);
            if (press_again && i == 11) Input::set_key("space", false);
            world.step();
            // Confirms that the second press really fell in the air.
            if (i == 12) {
                EXPECT_FALSE(h.grounded());
            }
            highest = std::max(highest, h.transform().position().y);
        }
        // The next call starts its jump from here, so the humanoid has to be back on the ground.
        EXPECT_TRUE(h.grounded());
        return highest;
    };
    const float once = peak_of_jump(false);
    const float twice = peak_of_jump(true);
    // The peak is v * v / (2 * g) = 25 / 19.62, about 1.27 units.
    EXPECT_NEAR(once, 25 / (2 * 9.81f), 0.15f);
    // A second jump taken in the air at that frame would peak near 2.0 instead.
    EXPECT_NEAR(twice, once, 0.05f);
}
