// Trigger volumes: enter once, stay on every physics step of the overlap, exit once, on both sides,
// however the other collider moves and however it stops taking part.
#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "physics_probe.h"

using namespace engine;
using physics_test::PhysicsProbe;

namespace {

// Enter at one step, a stay on every step after it, exit at the end, and nothing else.
void expect_one_passage(const PhysicsProbe& p, const std::string& other) {
    // A failed ASSERT returns from this helper only. It keeps the front and back calls below away
    // from an empty list, but the calling test goes on.
    ASSERT_EQ(p.count("enter"), 1);
    ASSERT_EQ(p.count("exit"), 1);
    // The shortest passage accepted is enter, stay, exit.
    ASSERT_GE(p.heard.size(), 3u);
    EXPECT_EQ(p.heard.front().kind, "enter");
    EXPECT_EQ(p.heard.back().kind, "exit");
    for (size_t i = 0; i < p.heard.size(); ++i) {
        EXPECT_EQ(p.heard[i].other, other);
        if (i > 0) {
            // Entries must lie on consecutive steps: after an enter at step 70 the stays are at
            // 71, 72 and so on, and the exit comes one step after the last stay.
            EXPECT_EQ(p.heard[i].step, p.heard[i - 1].step + 1) << "no physics step is skipped or doubled";
        }
        // The first and last entries were checked above, so this covers only those in between.
        if (i > 0 && i + 1 < p.heard.size()) {
            EXPECT_EQ(p.heard[i].kind, "stay");
        }
    }
}

// Builds a trigger of 2 units a side around the origin, reaching from -1 to 1 on each axis, with a
// probe that records what it hears. It has no rigidbody, so the other collider does the moving.
SceneObject& make_trigger(testing_support::World& w) {
    SceneObject& zone = w.create("Zone");
    auto& box = zone.add_component<BoxCollider>();
    box.size = {2, 2, 2};
    box.is_trigger = true;
    zone.add_component<PhysicsProbe>();
    return zone;
}

// The ways a collider can travel through the trigger; each must give the same sequence of events.
enum class MoverKind { static_collider, kinematic_body, dynamic_body };

// The result becomes part of the test's name, where GoogleTest allows no spaces or punctuation.
// The return after the switch serves a value outside the enumerators.
std::string mover_name(MoverKind k) {
    switch (k) {
        case MoverKind::static_collider:
            return "StaticCollider";
        case MoverKind::kinematic_body:
            return "KinematicBody";
        case MoverKind::dynamic_body:
            return "DynamicBody";
    }
    return "";
}

}  // namespace

class TriggerPassage : public ::testing::TestWithParam<MoverKind> {};

TEST_P(TriggerPassage, EntersOnceStaysEveryStepAndExitsOnce) {
    physics_test::register_probe();
    testing_support::World w(physics_test::one_step_per_frame());
    SceneObject& zone = make_trigger(w);
    SceneObject& ball = w.create("Ball");
    ball.transform().local_position = {-5, 0, 0};
    ball.add_component<SphereCollider>().radius = 0.5f;
    auto& ball_probe = ball.add_component<PhysicsProbe>();
    const Vec3 speed{5, 0, 0};
    // All cases move at the same 5 units a second. The first two are pushed through the transform
    // by a Mover, while the dynamic body is carried by its own velocity.
    switch (GetParam()) {
        case MoverKind::static_collider:
            ball.add_component<physics_test::Mover>().velocity = speed;
            break;
        case MoverKind::kinematic_body:
            ball.add_component<Rigidbody>().is_kinematic = true;
            ball.add_component<physics_test::Mover>().velocity = speed;
            break;
        case MoverKind::dynamic_body: {
            auto& rb = ball.add_component<Rigidbody>();
            // With gravity on, the ball would fall away from y = 0 and miss the zone.
            rb.use_gravity = false;
            rb.velocity = speed;
            break;
        }
    }
    w.step(125);  // 2.5 s: from x = -5 to x = 7.5, through the zone's 3 units of overlap

    const auto& zp = *zone.get_component<PhysicsProbe>();
    expect_one_passage(zp, "Ball");
    expect_one_passage(ball_probe, "Zone");
    // About 3 units at 0.1 per step.
    EXPECT_NEAR(zp.count("stay"), 30, 2);
    // The full way ends at 7.5. Getting past 7 shows that the trigger did not block or noticeably
    // slow the ball.
    EXPECT_GT(ball.transform().position().x, 7.0f);
}

INSTANTIATE_TEST_SUITE_P(Movers, TriggerPassage,
                         ::testing::Values(MoverKind::static_collider, MoverKind::kinematic_body,
                                           MoverKind::dynamic_body),
                         [](const auto& info) { return mover_name(info.param); });

TEST(Trigger, LeavingAndComingBackEntersAgain) {
    physics_test::register_probe();
    testing_support::World w(physics_test::one_step_per_frame());
    SceneObject& zone = make_trigger(w);
    SceneObject& ball = w.create("Ball");
    ball.add_component<SphereCollider>();
    w.step(3);
    // The ball is put elsewhere in one go, so the exit has to come from the overlap being gone,
    // without any movement across the zone's edge.
    ball.transform().local_position = {10, 0, 0};
    w.step(3);
    ball.transform().local_position = {0, 0, 0};
    w.step(3);
    const auto& p = *zone.get_component<PhysicsProbe>();
    // The first three steps give enter, stay, stay; the next three give one exit; the last three
    // give enter, stay, stay. That makes 2 enters, 1 exit and 4 stays.
    EXPECT_EQ(p.count("enter"), 2);
    EXPECT_EQ(p.count("exit"), 1);
    EXPECT_EQ(p.count("stay"), 4);
}

// A collider that stops taking part while inside a trigger ends the overlap with one exit; the side
// that is still live hears it, the side on its way out does not.
struct Removal {
    // One way to end an overlap: act carries it out between two frames, and the exit counts say
    // what each side's probe must have heard afterwards.
    const char* name;
    void (*act)(testing_support::World&, SceneObject& zone, SceneObject& ball);
    int zone_exits;
    int ball_exits;
    int late_stays = 0;  // a destroy waits for the end of the frame, after that frame's physics step
};

class TriggerRemoval : public ::testing::TestWithParam<Removal> {};

TEST_P(TriggerRemoval, EndsTheOverlapWithOneExit) {
    physics_test::register_probe();
    testing_support::World w(physics_test::one_step_per_frame());
    SceneObject& zone = make_trigger(w);
    SceneObject& ball = w.create("Ball");
    ball.add_component<SphereCollider>();
    auto& ball_probe = ball.add_component<PhysicsProbe>();
    // One of the cases destroys the ball and its probe. The plain reference must not be used after
    // that, while the Ref can be asked whether its target still exists.
    Ref<PhysicsProbe> ball_ref(ball_probe);
    w.step(3);
    auto& zp = *zone.get_component<PhysicsProbe>();
    ASSERT_EQ(zp.count("enter"), 1);
    // Three steps with the ball resting in the zone: one enter and two stays, the starting point
    // for the counts below.
    ASSERT_EQ(zp.count("stay"), 2);

    GetParam().act(w, zone, ball);
    // Five steps leave room for a repeated exit or a stray stay to show up.
    w.step(5);
    EXPECT_EQ(zp.count("exit"), GetParam().zone_exits);
    EXPECT_EQ(zp.count("stay"), 2 + GetParam().late_stays) << "no stay after the overlap ended";
    EXPECT_EQ(zp.count("enter"), 1);
    // When the ball has been destroyed its probe can no longer be asked, so ball_exits is not
    // checked in that case.
    if (ball_ref) {
        EXPECT_EQ(ball_ref->count("exit"), GetParam().ball_exits);
    }
    // Two colliders were registered and one must be gone, also in the case where it is only scaled
    // to zero.
    EXPECT_EQ(w.engine().module<PhysicsWorld>().collider_count(), 1u);
}

// Switching off a collider leaves both probes live, so both hear the exit (1, 1). Deactivating a
// whole object silences its own probe: 1, 0 when the ball goes and 0, 1 when the zone goes.
INSTANTIATE_TEST_SUITE_P(
    Ways, TriggerRemoval,
    ::testing::Values(
        Removal{"DeactivateOther", [](auto&, SceneObject&, SceneObject& b) { b.set_active(false); }, 1, 0},
        Removal{"DestroyOther", [](auto& w, SceneObject&, SceneObject& b) { w.engine().destroy(b); }, 1, 0,
                1},
        Removal{"DisableOthersCollider",
                [](auto&, SceneObject&, SceneObject& b) {
                    // Only the collider is disabled here; the ball's probe stays live and hears
                    // the exit too.
                    b.get_component<SphereCollider>()->set_enabled(false);
                },
                1, 1},
        Removal{
            "DisableTheTrigger",
            [](auto&, SceneObject& z, SceneObject&) { z.get_component<BoxCollider>()->set_enabled(false); },
            1, 1},
        Removal{"DeactivateTheTrigger", [](auto&, SceneObject& z, SceneObject&) { z.set_active(false); }, 0,
                1},
        Removal{"ShrinkOtherToZero",
                [](auto&, SceneObject&, SceneObject& b) { b.transform().local_scale = Vec3(0); }, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The collider sits on the child and the rigidbody on the parent. Probes on both must hear the
// whole passage, while the zone is told the name of the collider's own object, Shell, and not Car.
TEST(Trigger, ChildColliderOfABodyTellsTheBodysObjectToo) {
    physics_test::register_probe();
    testing_support::World w(physics_test::one_step_per_frame());
    SceneObject& zone = make_trigger(w);
    SceneObject& car = w.create("Car");
    car.transform().local_position = {-4, 0, 0};
    car.add_component<Rigidbody>().is_kinematic = true;
    car.add_component<physics_test::Mover>().velocity = {5, 0, 0};
    auto& car_probe = car.add_component<PhysicsProbe>();
    SceneObject& shell = w.create("Shell", &car);
    shell.add_component<BoxCollider>();
    auto& shell_probe = shell.add_component<PhysicsProbe>();
    // 100 steps are 2 s at 5 units a second, so the car goes from x = -4 to 6 and leaves the zone
    // again.
    w.step(100);
    expect_one_passage(car_probe, "Zone");
    expect_one_passage(shell_probe, "Zone");
    expect_one_passage(*zone.get_component<PhysicsProbe>(), "Shell");
}

TEST(Trigger, BehavioursThatAreNotLiveHearNothing) {
    physics_test::register_probe();
    testing_support::World w(physics_test::one_step_per_frame());
    SceneObject& zone = make_trigger(w);
    // Only the probe is disabled. The zone's collider still overlaps the ball, so an empty list
    // shows that the callback was withheld.
    zone.get_component<PhysicsProbe>()->set_enabled(false);
    SceneObject& ball = w.create("Ball");
    ball.add_component<SphereCollider>();
    w.step(3);
    EXPECT_TRUE(zone.get_component<PhysicsProbe>()->heard.empty());
}
