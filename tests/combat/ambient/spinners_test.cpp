// The spinners and the look-at turn their objects once per frame.
#include <gtest/gtest.h>

#include "combat/ambient/AntinaRotation.h"
#include "combat/ambient/Camera_LookAt.h"
#include "combat/ambient/LoadingRotation.h"
#include "support/world.h"

using namespace engine;

TEST(LoadingRotation, TurnsFiveDegreesAFrameAboutItsOwnZAxisByItsFlag) {
    struct Case {
        bool flag;
        float per_frame;
    };
    // Both directions run in a fresh world each, so no rotation is carried from one case to the
    // other.
    for (const Case& c : {Case{true, -5}, Case{false, 5}}) {
        SCOPED_TRACE(c.flag ? "flag true" : "flag false");
        testing_support::World world;
        auto& spin = world.add<LoadingRotation>("Icon");
        spin.flag = c.flag;
        // Tilted, so a turn about the world's z axis would show.
        const Quat tilt = euler(30, 40, 0);
        spin.transform().set_rotation(tilt);
        for (int n = 1; n <= 3; ++n) {
            world.step();
            // Multiplying on the right applies the turn in the object's own frame, after the tilt.
            // With the flag set, the third frame expects the tilt plus -15 degrees about its own
            // z.
            const Quat expected = tilt * angle_axis(c.per_frame * n, {0, 0, 1});
            EXPECT_LT(angle_between(spin.transform().rotation(), expected), 0.1f) << "frame " << n;
        }
        // Time does not enter: a paused game still spins it.
        Time::set_scale(0.000001f);
        // Nearly stopped time must still bring the fourth full step of five degrees; a turn scaled
        // by time would leave the icon at the third.
        world.step();
        EXPECT_LT(angle_between(spin.transform().rotation(), tilt * angle_axis(c.per_frame * 4, {0, 0, 1})),
                  0.1f);
    }
}

TEST(AntinaRotation, TurnPerFrameIsFixedByTheFirstFrame) {
    testing_support::World world;
    auto& antenna = world.add<AntinaRotation>("Antenna");
    antenna.transform().set_euler_angles({0, 10, 0});
    // Steps the engine directly to choose the frame length. This first frame fixes the turn at 80
    // degrees a second times 1/60, or about 1.333 degrees.
    world.engine().step(1.0 / 60.0);
    EXPECT_NEAR(antenna.speed, 80.0f / 60.0f, 1e-5f);
    EXPECT_NEAR(antenna.transform().euler_angles().y, 10 + 80.0f / 60.0f, 1e-3f);
    // Frames twice as long still turn it by the same step.
    for (int i = 0; i < 3; ++i) {
        const float before = antenna.transform().euler_angles().y;
        // A turn worked out anew from this frame's length would be 2.667 degrees; the check
        // expects 1.333 still.
        world.engine().step(1.0 / 30.0);
        EXPECT_NEAR(antenna.transform().euler_angles().y - before, 80.0f / 60.0f, 1e-3f);
    }
}

TEST(AntinaRotation, StartedWhilePausedItTurnsAMillionthAsFast) {
    testing_support::World world;
    Time::set_scale(0.000001f);
    auto& antenna = world.add<AntinaRotation>("Antenna");
    // The first frame has to run while time is nearly stopped, because that is when the speed is
    // fixed; returning to normal time afterwards must not change it.
    world.step();
    Time::set_scale(1);
    world.step(60);
    EXPECT_NEAR(antenna.speed, 80.0f / 60.0f * 0.000001f, 1e-9f);
    const Vec3 e = antenna.transform().euler_angles();
    // A tiny turn below zero may be read as just under 360, so it is folded to a small negative
    // angle before being compared with 0.
    const float yaw = e.y > 180 ? e.y - 360 : e.y;
    EXPECT_NEAR(yaw, 0.0f, 1e-3f);
}

TEST(Camera_LookAt, KeepsFacingTheSourceAsItMoves) {
    testing_support::World world;
    auto& look = world.add<Camera_LookAt>("Camera");
    SceneObject& source = world.create("Source");
    look.Source = Ref<SceneObject>(&source);
    look.transform().set_position({1, 2, 3});
    for (const Vec3& p : {Vec3{10, 2, 3}, Vec3{1, -5, -8}, Vec3{-4, 6, 20}}) {
        source.transform().set_position(p);
        world.step();
        const Vec3 to_source = glm::normalize(p - look.transform().position());
        // The dot product of two unit vectors is the cosine of the angle between them; 0.9999
        // allows about 0.8 degrees.
        EXPECT_GT(glm::dot(look.transform().forward(), to_source), 0.9999f);
    }
    // Taken before the source is destroyed, as the rotation the camera has to keep.
    const Quat facing = look.transform().rotation();
    world.engine().destroy(source);
    world.step(2);
    EXPECT_EQ(look.Source.get(), nullptr);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_GT(std::abs(glm::dot(look.transform().rotation(), facing)), 0.99999f)
        << "a removed source leaves it where it looks";
}
