// The flyer moves by its combined feeds with custom input, by the axes and keys without it, and only
// in physics steps.
#include "platform/controllers/flyer_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/input_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "scripted_input.h"

using namespace engine;
using controllers_test::ControllerTest;
using controllers_test::yaw_of;
using platform::FlyerController;

namespace {

// One value per control, 0 when not named. Designated initialisers must follow the order of these
// fields.
struct Feeds {
    float forward = 0, backward = 0, leftward = 0, rightward = 0;
    float upward = 0, downward = 0, rotate_left = 0, rotate_right = 0;
};

// Flies a flyer from a known start and compares its position and heading with a rate multiplied by
// the physics time that passed.
class FlyerTest : public ControllerTest {
  protected:
    FlyerController& spawn(bool custom) {
        auto& f = world.add<FlyerController>("Zindle");
        f.use_custom_input = custom;
        // The speeds differ, so a climb made at the travel speed, or the reverse, shows in the
        // result.
        f.move_speed = 4;
        f.climb_speed = 2;
        f.turn_speed = 90;
        f.transform().set_position({0, 10, 0});
        world.step();  // started: from here on every physics step moves it
        return f;
    }
    // Writes all eight feeds, so those a case does not name are set to 0 rather than left as they
    // were.
    static void feed(FlyerController& f, const Feeds& in) {
        f.forward = in.forward;
        f.backward = in.backward;
        f.leftward = in.leftward;
        f.rightward = in.rightward;
        f.upward = in.upward;
        f.downward = in.downward;
        f.rotate_left = in.rotate_left;
        f.rotate_right = in.rotate_right;
    }
    // Runs frames for about `seconds` and returns the physics time that passed, which is what the
    // flyer moves by.
    double fly(double seconds) {
        // Frames and physics steps need not line up, so the physics time can differ slightly from
        // the seconds asked for. Measuring it keeps the tolerances in expect_moved tight.
        const double before = world.engine().clock().fixed_time;
        world.step_seconds(seconds);
        return world.engine().clock().fixed_time - before;
    }
    // Valid only for a flyer that started where spawn() puts it, with a heading of 0.
    static void expect_moved(const FlyerController& f, const Vec3& rate, float turn, double t) {
        const Vec3 moved = f.transform().position() - Vec3{0, 10, 0};
        const Vec3 expected = rate * static_cast<float>(t);
        EXPECT_NEAR(moved.x, expected.x, 1e-3f);
        EXPECT_NEAR(moved.y, expected.y, 1e-3f);
        EXPECT_NEAR(moved.z, expected.z, 1e-3f);
        // Adding 360 before the remainder brings left turns into the range 0 to 360: -90 degrees
        // per second for 1 s is expected as 270.
        EXPECT_NEAR(yaw_of(f.transform()), std::fmod(360.0f + turn * static_cast<float>(t), 360.0f), 0.01f);
    }
    // Every axis and key pushed one way, to show they are ignored.
    static void push_every_axis_and_key() {
        Input::set_axis("Vertical", 1);
        Input::set_axis("Horizontal", 1);
        for (const char* k : {"w", "d", "e", "space"}) Input::set_key(k, true);
    }
};

}  // namespace

TEST_F(FlyerTest, CustomInputMovesByTheCombinedFeedsAndIgnoresTheAxes) {
    struct Case {
        const char* what;
        Feeds in;
        Vec3 rate;   // units per second, facing +Z, at 4 across and 2 up
        float turn;  // degrees per second
    };
    // The expected rates fix how feeds combine: opposites are subtracted, then limited to full
    // input. Stick up gives 1 - (-1) = 2, which counts as 1 and moves at 4, not 8; 50 likewise
    // gives 4, while 0.5 stays below the limit and gives 2.
    const Case cases[] = {
        {"all feeds 0: still", {}, {0, 0, 0}, 0},
        {"stick up writes forward 1 and backward -1", {.forward = 1, .backward = -1}, {0, 0, 4}, 0},
        {"a forward button alone", {.forward = 1}, {0, 0, 4}, 0},
        {"half forward", {.forward = 0.5f}, {0, 0, 2}, 0},
        {"opposite buttons cancel", {.forward = 1, .backward = 1}, {0, 0, 0}, 0},
        {"stick left writes leftward 1 and rightward -1", {.leftward = 1, .rightward = -1}, {-4, 0, 0}, 0},
        {"stick down", {.forward = -1, .backward = 1}, {0, 0, -4}, 0},
        {"climb", {.upward = 1}, {0, 2, 0}, 0},
        {"sink", {.downward = 1}, {0, -2, 0}, 0},
        {"turn right in place", {.rotate_right = 1}, {0, 0, 0}, 90},
        {"turn left in place", {.rotate_left = 1}, {0, 0, 0}, -90},
        {"out-of-range feeds are full input", {.forward = 50}, {0, 0, 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& f = spawn(true);
        feed(f, c.in);
        // Pushed in each row, so even the row with no feeds would move if the axes or keys leaked
        // in.
        push_every_axis_and_key();
        expect_moved(f, c.rate, c.turn, fly(1));
        // The flyer is removed and the input released before the next row, since both would
        // otherwise carry over into it.
        world.engine().destroy(f.object());
        world.step();
        controllers_test::release_all_input();
    }
}

TEST_F(FlyerTest, WithoutCustomInputItFollowsTheAxesAndKeysAndIgnoresTheFeeds) {
    struct Case {
        const char* what;
        const char* axis;
        float value;
        const char* key;
        Vec3 rate;
        float turn;
    };
    // A null axis or key means that the row does not use it; the last row uses neither and must
    // stay still.
    const Case cases[] = {
        {"Vertical forward", "Vertical", 1, nullptr, {0, 0, 4}, 0},
        {"Vertical back", "Vertical", -1, nullptr, {0, 0, -4}, 0},
        {"Horizontal strafes", "Horizontal", -1, nullptr, {-4, 0, 0}, 0},
        {"W", nullptr, 0, "w", {0, 0, 4}, 0},
        {"S", nullptr, 0, "s", {0, 0, -4}, 0},
        {"A", nullptr, 0, "a", {-4, 0, 0}, 0},
        {"D", nullptr, 0, "d", {4, 0, 0}, 0},
        {"space climbs", nullptr, 0, "space", {0, 2, 0}, 0},
        {"left shift sinks", nullptr, 0, "left shift", {0, -2, 0}, 0},
        {"E turns right", nullptr, 0, "e", {0, 0, 0}, 90},
        {"Q turns left", nullptr, 0, "q", {0, 0, 0}, -90},
        {"nothing held", nullptr, 0, nullptr, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& f = spawn(false);
        // These feeds pull back, right, down and left at once. If they were read, even the row
        // with nothing held would drift and turn.
        feed(f, {.backward = 1, .rightward = 1, .downward = 1, .rotate_left = 1});
        if (c.axis) Input::set_axis(c.axis, c.value);
        if (c.key) Input::set_key(c.key, true);
        expect_moved(f, c.rate, c.turn, fly(1));
        world.engine().destroy(f.object());
        world.step();
        controllers_test::release_all_input();
    }
}

TEST_F(FlyerTest, FliesAlongItsHeading) {
    auto& f = spawn(true);
    // Turned after spawning, so the feeds must be applied along the present heading and not the
    // one it started with.
    f.transform().set_euler_angles({0, 90, 0});
    // Each direction is expected at its full 4 units per second, so the diagonal is faster, about
    // 5.7: the two are not scaled down to a shared limit.
    feed(f, {.forward = 1, .rightward = 1});
    const float t = static_cast<float>(fly(1));
    // Heading +X: forward is +X and right is -Z.
    const Vec3 moved = f.transform().position() - Vec3{0, 10, 0};
    EXPECT_NEAR(moved.x, 4 * t, 1e-3f);
    EXPECT_NEAR(moved.y, 0, 1e-5f);
    EXPECT_NEAR(moved.z, -4 * t, 1e-3f);
}

TEST_F(FlyerTest, MovesOnlyInPhysicsSteps) {
    Time::set_fixed_delta(0.1f);  // six frames per physics step
    auto& f = spawn(true);
    f.forward = 1;
    const float z0 = f.transform().position().z;
    int steps_seen = 0;
    // 24 frames at 60 per second are 0.4 s, which holds four steps of 0.1 s wherever in the cycle
    // the loop begins.
    for (int frame = 0; frame < 24; ++frame) {
        const double fixed_before = world.engine().clock().fixed_time;
        const float before = f.transform().position().z;
        world.step();
        // An advance of the physics clock is the sign that this frame ran a step; frames without
        // one must leave the flyer exactly in place.
        const bool had_step = world.engine().clock().fixed_time > fixed_before;
        const float moved = f.transform().position().z - before;
        if (had_step) {
            ++steps_seen;
            EXPECT_NEAR(moved, 0.4f, 1e-4f);  // one step of 0.1 s at 4 units per second
        } else {
            EXPECT_FLOAT_EQ(moved, 0);
        }
    }
    // Guards the loop itself: with no steps seen, the checks inside would prove nothing about
    // movement. Four steps of 0.4 units give the 1.6 below.
    EXPECT_EQ(steps_seen, 4);
    EXPECT_NEAR(f.transform().position().z - z0, 1.6f, 1e-3f);
}

TEST_F(FlyerTest, HeightLimitsHoldTheFlyerBetweenThem) {
    auto& f = spawn(true);
    f.limit_height = true;
    f.min_height = 2;
    f.max_height = 12;
    f.upward = 1;
    // From 10 up to 12 takes 1 s at 2 units per second; the other 2 s push against the limit.
    world.step_seconds(3);
    EXPECT_FLOAT_EQ(f.transform().position().y, 12);
    f.upward = 0;
    f.downward = 1;
    // From 12 down to 2 takes 5 s, so half of this time is spent at the lower limit.
    world.step_seconds(10);
    EXPECT_FLOAT_EQ(f.transform().position().y, 2);
}

TEST_F(FlyerTest, WithARigidBodyItFliesByTheBodysVelocity) {
    auto& f = spawn(true);
    f.object().add_component<SphereCollider>().radius = 0.5f;
    // The body is added after spawn() has run the first frame, so the flyer must notice one that
    // was not there when it started.
    auto& body = f.object().add_component<Rigidbody>();
    // Without gravity, the vertical speed comes from the climb feed alone and can settle at 0.
    body.use_gravity = false;
    f.forward = 1;
    f.upward = 1;
    f.limit_height = true;
    // Half a unit above the start, reached after about 0.25 s of the 1 s flight, so most of it is
    // spent held at the limit.
    f.max_height = 10.5f;
    const float t = static_cast<float>(fly(1));
    EXPECT_NEAR(f.transform().position().z, 4 * t, 0.1f);
    // Climbing stops at the limit; the body is not pushed on through it.
    EXPECT_NEAR(f.transform().position().y, 10.5f, 0.05f);
    // The height alone could be held by resetting the position while speed remained; this checks
    // that the upward speed is gone, and the next line that forward speed is kept.
    EXPECT_FLOAT_EQ(body.velocity.y, 0);
    EXPECT_NEAR(body.velocity.z, 4, 1e-3f);
}

// A look drag turns by the pixels it moved, however many physics steps the frames run: frames with
// no step keep their pixels for the next one, and a frame with several steps turns once.
TEST_F(FlyerTest, ALookDragTurnsByItsPixelsWhateverThePhysicsStep) {
    // A frame lasts about 0.0167 s. At 0.1 s five of six frames run no physics step; at 0.01 s
    // some frames run two.
    for (const float step : {0.1f, 0.01f}) {
        SCOPED_TRACE(step);
        Time::set_fixed_delta(step);
        auto& f = spawn(false);
        // Degrees per pixel: 30 frames of 10 pixels make 300, and 300 x 0.3 = 90 degrees.
        f.mouse_turn = 0.3f;
        const float yaw0 = yaw_of(f.transform());
        InputState& in = world.engine().module<InputSystem>().state();
        // Gives each touch the look role wherever it lands, so the test needs no on-screen
        // controls laid out.
        in.touch_role = [](const Vec2&) { return InputState::TouchRole::look; };
        // The press only sets the point from which the drag is measured; the first 10 pixels come
        // with the first frame of the loop.
        in.touch(7, {1000, 500}, true);
        for (int frame = 1; frame <= 30; ++frame) {
            in.touch(7, {1000.0f + 10.0f * static_cast<float>(frame), 500}, true);
            world.step();
        }
        // Lifted where the last move ended, so the release adds no pixels.
        in.touch(7, {1300, 500}, false);
        world.step_seconds(0.3);  // the last frames' pixels reach a physics step
        // Adding 360 keeps the difference positive before the remainder is taken, should the
        // heading have wrapped past 0.
        EXPECT_NEAR(std::fmod(yaw_of(f.transform()) - yaw0 + 360.0f, 360.0f), 90.0f, 0.01f);
        // The same world serves both step lengths, so the role and the flyer are removed before
        // the second pass.
        in.touch_role = nullptr;
        world.engine().destroy(f.object());
        world.step();
    }
}
