// Form switching: where each switch puts the next body and its animation, when the form comes out,
// the gate flags, the enemies' aim and the portal prompt on the two switch buttons.
#include <functional>

#include "gameplay/GameManager.h"
#include "gameplay_scene.h"

using Form = GamePlayManager::first_start_player;
using engine::Vec3;

namespace {
// In seconds, and it has to equal the length of that state: the half-way check, the frame count
// and the closed-gate wait below are all worked out from it.
constexpr double kAnimation = 0.5;  // the transformation state in assets/animators/transform_robot.json

// Checks pitch and roll as well as yaw, so a body that copied a tilt fails too. The angles are
// compared as plain numbers with no wrap-around: -90 and 270 would not match, so pass the yaw in
// the form euler_angles() gives it.
void expect_yaw(const engine::SceneObject& o, float yaw, const char* what) {
    const Vec3 e = o.transform().euler_angles();
    EXPECT_NEAR(e.x, 0, 1e-3f) << what;
    EXPECT_NEAR(e.y, yaw, 1e-3f) << what;
    EXPECT_NEAR(e.z, 0, 1e-3f) << what;
}
}  // namespace

TEST_F(GameplayScene, HumanoidToCarPlacesTheCarLiftedAndBringsItOutWhenTheAnimationEnds) {
    // An ASSERT inside load() only leaves load(). The wrapper ends the test as well, so nothing
    // below runs with gm still null.
    ASSERT_NO_FATAL_FAILURE(load(0));
    start(Form::car_rebort);
    // Needed because the car takes its place from the humanoid body once the robot has been a
    // humanoid. This switch also leaves the enemies aiming at HumanoidBody, which the check
    // half-way through relies on.
    gm->back_kelto_car_to_humaid();  // the robot has been a humanoid in this attempt
    ASSERT_TRUE(finish_animation());
    place("HumanoidBody", {5, 0, 8}, 90);

    gm->humnaid_to_kelto_car();
    // The humanoid stood at height 0 and the lift is 10, so car and animation are both expected at
    // (5, 10, 8), with the yaw of 90 carried over. No frame has run yet: the press itself must
    // place them.
    expect_near(at("Car/CarBody").transform().position(), {5, 10, 8}, "car body");
    expect_yaw(at("Car/CarBody"), 90, "car body");
    expect_near(at("AnimationParent").transform().position(), {5, 10, 8}, "animation");
    expect_yaw(at("AnimationParent"), 90, "animation");
    EXPECT_TRUE(active("AnimationParent/DriveAnimation"));
    EXPECT_FALSE(active("AnimationParent/FlyAnimation"));
    // Between the press and the end of the animation neither form is out.
    EXPECT_FALSE(active("Car"));
    EXPECT_FALSE(humanoid_out());

    // A quarter of a second in, the animation is still running, so a car brought out too early is
    // caught here.
    world.step_seconds(kAnimation / 2);
    EXPECT_FALSE(active("Car"));
    EXPECT_EQ(enemies("Level0").front()->target.get(), &at("HumanoidBody")) << "aim stays until it ends";
    ASSERT_TRUE(finish_animation());
    EXPECT_TRUE(active("Car"));
    EXPECT_FALSE(active("AnimationParent"));
    EXPECT_FALSE(active("Canvas/Cons"));
    EXPECT_TRUE(world.log().contains("i am to CarToHumanBtn"));
    // The button's animator acts on its trigger during a step, so its state is read one frame
    // after the car comes out.
    world.step();
    EXPECT_EQ(animator("Canvas/CarToHumanBtn").current_state(), "attention");
}

// Each switch starts from the form the one before it brought out, so the order of the table
// matters and the scene is loaded only once. State left over from one animation would show as a
// wrong frame count in a later one.
TEST_F(GameplayScene, EveryAnimationPlaysItsWholeLength) {
    ASSERT_NO_FATAL_FAILURE(load(0));
    start(Form::car_rebort);
    // Alternating the two animations, and repeating each: one that ended earlier ends no other.
    const struct {
        const char* name;
        // Holding the switch as a member pointer lets one loop body drive them all; std::invoke
        // calls it on gm.
        void (GamePlayManager::*press)();
    } sequence[] = {
        {"car to humanoid", &GamePlayManager::back_kelto_car_to_humaid},
        {"humanoid to flying", &GamePlayManager::humnaid_to_dron},
        {"flying to car", &GamePlayManager::back_dron_to_kelto},
        {"car to humanoid", &GamePlayManager::back_kelto_car_to_humaid},
        {"humanoid to car", &GamePlayManager::humnaid_to_kelto_car},
    };
    // Half a second at 60 frames a second is 30 frames, so the bounds below accept 31 or 32.
    const int length = static_cast<int>(kAnimation * 60);
    for (const auto& sw : sequence) {
        SCOPED_TRACE(sw.name);
        std::invoke(sw.press, gm);
        int frames = 0;
        // The cap of 600 frames ends the loop when an animation never finishes; the upper bound
        // then fails instead of the test hanging.
        while (active("AnimationParent") && frames < 600) {
            world.step();
            ++frames;
        }
        // Normalized time first exceeds 1.0 in the frame after the state's length.
        EXPECT_GE(frames, length + 1);
        EXPECT_LE(frames, length + 2);
    }
}

// The body is placed once at the press and again when the animation ends. Both times the height is
// 0 + 10 = 10: the second placing must not add the lift to the first and reach 20.
TEST_F(GameplayScene, CarToHumanoidLiftsTheBodyTwiceAboveWhereTheCarStood) {
    ASSERT_NO_FATAL_FAILURE(load(0));
    start(Form::car_rebort);
    place("Car/CarBody", {3, 0, 4}, 45);
    // Taken as a baseline before the switch, because loading and starting may already have
    // activated the weapon. The switch must add exactly one.
    const int activations = at("HumanoidBody").get_component<WeaponStandIn>()->activations;

    gm->back_kelto_car_to_humaid();
    expect_near(at("HumanoidBody").transform().position(), {3, 10, 4}, "at the switch");
    expect_yaw(at("HumanoidBody"), 45, "at the switch");
    EXPECT_TRUE(active("AnimationParent/DriveAnimation"));

    // Whatever moves the bodies meanwhile, the humanoid comes out at the switch point.
    place("HumanoidBody", {0, -3, 0}, 0);
    // The car goes far from the switch point, so a humanoid placed from the car's present position
    // would come out near (40, 10, 40) and fail.
    place("Car/CarBody", {40, 0, 40}, 0);
    ASSERT_TRUE(finish_animation());
    expect_near(at("HumanoidBody").transform().position(), {3, 10, 4}, "coming out");
    expect_yaw(at("HumanoidBody"), 45, "coming out");
    EXPECT_TRUE(humanoid_out());
    EXPECT_FALSE(active("Car"));
    EXPECT_EQ(at("HumanoidBody").get_component<WeaponStandIn>()->activations, activations + 1);
}

// The lift applies to the animation alone here: the car body keeps the flying form's height of 6,
// while the animation stands at 6 + 10 = 16.
TEST_F(GameplayScene, FlyingToCarPutsTheCarWhereTheFlyingFormWas) {
    ASSERT_NO_FATAL_FAILURE(load(0));
    start(Form::Drown);
    place("Drone/DroneBody", {2, 6, 9}, 10);

    gm->back_dron_to_kelto();
    expect_near(at("Car/CarBody").transform().position(), {2, 6, 9}, "car body, not lifted");
    expect_yaw(at("Car/CarBody"), 10, "car body");
    expect_near(at("AnimationParent").transform().position(), {2, 16, 9}, "animation, lifted");
    EXPECT_TRUE(active("AnimationParent/FlyAnimation"));
    EXPECT_FALSE(active("ZindleCam"));
    EXPECT_FALSE(active("Drone"));
    ASSERT_TRUE(finish_animation());
    EXPECT_TRUE(active("Car"));
    EXPECT_FALSE(active("Drone"));
}

TEST_F(GameplayScene, FlyingToHumanoidBringsTheHumanoidOutAtOnce) {
    ASSERT_NO_FATAL_FAILURE(load(0));
    start(Form::Drown);
    gm->humnaid_to_dron();  // the flying form out with its camera
    ASSERT_TRUE(finish_animation());
    // Makes sure the camera is really on, otherwise the later check that the switch turns it off
    // could pass without anything having changed.
    ASSERT_TRUE(active("ZindleCam"));
    place("Drone/DroneBody", {4, 5, 6}, 20);
    const int activations = at("HumanoidBody").get_component<WeaponStandIn>()->activations;

    gm->back_dron_to_humain();
    // No step runs between the press and these checks, so the whole change, including the enemies'
    // new aim, must happen inside the call. This switch plays no animation and adds no lift.
    EXPECT_TRUE(humanoid_out());
    EXPECT_FALSE(active("AnimationParent"));
    EXPECT_FALSE(active("Drone"));
    EXPECT_FALSE(active("ZindleCam"));
    expect_near(at("HumanoidBody").transform().position(), {4, 5, 6}, "not lifted");
    expect_yaw(at("HumanoidBody"), 20, "humanoid body");
    EXPECT_EQ(at("HumanoidBody").get_component<WeaponStandIn>()->activations, activations + 1);
    for (EnemyStandIn* e : enemies("Level0")) EXPECT_EQ(e->target.get(), &at("HumanoidBody")) << e->name();
}

// A press with its gate shut still puts the old form away but brings no new one out, so the scene
// is left with no form at all.
TEST_F(GameplayScene, ClosedGateHidesEveryFormAndShowsNothing) {
    const struct {
        const char* name;
        Form from;
        bool car_gate;  // else the flying-form gate
        void (GamePlayManager::*press)();
    } cases[] = {
        {"humanoid to car", Form::shooter, true, &GamePlayManager::humnaid_to_kelto_car},
        {"car to humanoid", Form::car_rebort, true, &GamePlayManager::back_kelto_car_to_humaid},
        {"humanoid to flying", Form::shooter, false, &GamePlayManager::humnaid_to_dron},
        {"flying to car", Form::Drown, false, &GamePlayManager::back_dron_to_kelto},
        {"flying to humanoid", Form::Drown, false, &GamePlayManager::back_dron_to_humain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading again for each case looks up gm anew and brings back a form to hide.
        ASSERT_NO_FATAL_FAILURE(load(0));
        start(c.from);
        (c.car_gate ? gm->is_kelto_controller : gm->is_dron_controller) = false;
        std::invoke(c.press, gm);
        // Twice the animation's length, one second, so that a form wrongly due at the end of an
        // animation would be out by now.
        world.step_seconds(2 * kAnimation);
        EXPECT_FALSE(active("AnimationParent"));
        EXPECT_FALSE(active("Car"));
        EXPECT_FALSE(active("Drone"));
        EXPECT_FALSE(active("Humanoid/Rig"));
        // The humanoid body is hidden by a zero scale, not by being made inactive, so active()
        // would not tell; humanoid_out() looks for a scale of one for the same reason.
        EXPECT_EQ(at("HumanoidBody").transform().local_scale, Vec3(0, 0, 0));
    }
}

// With the gate shut the first press brings out no humanoid, yet it must be remembered. Once the
// gate is open again, the car is therefore placed from the humanoid body: (7, 0, 7) lifted by 10
// gives (7, 10, 7).
TEST_F(GameplayScene, ClosedCarGateStillCountsTheRobotAsHavingBeenHumanoid) {
    ASSERT_NO_FATAL_FAILURE(load(0));
    start(Form::car_rebort);
    gm->is_kelto_controller = false;
    gm->back_kelto_car_to_humaid();
    gm->is_kelto_controller = true;
    place("HumanoidBody", {7, 0, 7}, 0);
    gm->humnaid_to_kelto_car();
    expect_near(at("Car/CarBody").transform().position(), {7, 10, 7}, "taken from the humanoid body");
}

TEST_F(GameplayScene, EveryAnimatedSwitchRetargetsEveryActiveEnemy) {
    const struct {
        const char* name;
        Form from;
        void (GamePlayManager::*press)();
        const char* from_body;
        const char* to_body;
    } cases[] = {
        {"humanoid to car", Form::shooter, &GamePlayManager::humnaid_to_kelto_car, "HumanoidBody",
         "Car/CarBody"},
        {"car to humanoid", Form::car_rebort, &GamePlayManager::back_kelto_car_to_humaid, "Car/CarBody",
         "HumanoidBody"},
        {"humanoid to flying", Form::shooter, &GamePlayManager::humnaid_to_dron, "HumanoidBody",
         "Drone/DroneBody"},
        {"flying to car", Form::Drown, &GamePlayManager::back_dron_to_kelto, "Drone/DroneBody",
         "Car/CarBody"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(load(0));
        start(c.from);
        std::invoke(c.press, gm);
        // One frame into the animation the enemies must still aim at the body being left; the aim
        // moves to the new body only when the animation has ended.
        world.step();
        for (EnemyStandIn* e : enemies("Level0")) EXPECT_EQ(e->target.get(), &at(c.from_body)) << e->name();
        ASSERT_TRUE(finish_animation());
        for (EnemyStandIn* e : enemies("Level0")) EXPECT_EQ(e->target.get(), &at(c.to_body)) << e->name();
        // A count of zero covers the start as well as the switch: an inactive enemy must not be
        // given a target by either.
        EXPECT_EQ(at("SleepingEnemy").get_component<EnemyStandIn>()->retargets, 0);
    }
}

TEST_F(GameplayScene, PortalPromptPointsTowardTheFlyingForm) {
    const struct {
        const char* name;
        // Run after the car start, to bring the robot to the form and history the case is about.
        std::function<void()> before;  // from a car start
        bool car_button, humanoid_button;
    } cases[] = {
        {"car out, never a humanoid", [] {}, true, false},
        {"car out after a humanoid",
         [this] {
             gm->back_kelto_car_to_humaid();
             ASSERT_TRUE(finish_animation());
             gm->humnaid_to_kelto_car();
             ASSERT_TRUE(finish_animation());
         },
         true, true},
        {"humanoid out",
         [this] {
             gm->back_kelto_car_to_humaid();
             ASSERT_TRUE(finish_animation());
         },
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(load(1));
        gm->isPortalLevel = true;
        start(Form::car_rebort);
        // An ASSERT inside the lambda leaves only the lambda, so its failure has to be passed on
        // here.
        ASSERT_NO_FATAL_FAILURE(c.before());
        // Quiet both buttons, whatever the switches started.
        animator("Canvas/CarToHumanBtn").set_trigger("stop");
        // The stop trigger takes effect in this step. Starting from idle, an "attention" seen
        // later can only come from the prompt.
        world.step();
        ASSERT_EQ(animator("Canvas/CarToHumanBtn").current_state(), "idle");

        // Two machine robots and a boss die, after which the portal hint is expected to show.
        kill(GameManager::killed_machine_rebort);
        kill(GameManager::killed_machine_rebort);
        kill(GameManager::killed_boss_rebort);
        world.step();
        EXPECT_TRUE(active("PortalHint1"));
        EXPECT_EQ(animator("Canvas/CarToHumanBtn").current_state(), c.car_button ? "attention" : "idle");
        engine::Animator& humanoid = animator("Canvas/HumanToDroneBtn");
        if (c.humanoid_button) {
            EXPECT_TRUE(humanoid.enabled());
            EXPECT_EQ(humanoid.current_state(), "attention");
        } else {
            EXPECT_FALSE(humanoid.enabled());
            // A trigger set on a disabled animator could wait there and play once the button is
            // enabled, so none may be left pending.
            EXPECT_FALSE(humanoid.is_trigger_set("play"));
        }
    }
}

TEST_F(GameplayScene, TestButtonTogglesTheCarButtonsAttention) {
    ASSERT_NO_FATAL_FAILURE(load(0));
    start(Form::car_rebort);
    engine::Animator& button = animator("Canvas/CarToHumanBtn");
    // Disabled first, so that the test sees the call enable the animator as well as start it. The
    // second call must then flip it back to idle.
    button.set_enabled(false);
    gm->test();
    world.step();
    EXPECT_TRUE(button.enabled());
    EXPECT_EQ(button.current_state(), "attention");
    gm->test();
    world.step();
    EXPECT_EQ(button.current_state(), "idle");
}
