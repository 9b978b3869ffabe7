// The on-screen controls write the flyer's custom feeds: hold-buttons 1 while held and 0 after,
// the stick every frame; left and right turn with CustomInputs and slide with input_methed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "controls/CustomInputs.h"
#include "controls/input_methed.h"
#include "controls/runFast.h"
#include "engine/input/input.h"
#include "support/world.h"

using namespace engine;
using platform::FlyerController;

namespace {

using Feed = float FlyerController::*;

// Listing every feed lets a test check that a button sets its own one and leaves the other seven
// at zero.
const Feed kAllFeeds[] = {&FlyerController::forward,     &FlyerController::backward,
                          &FlyerController::leftward,    &FlyerController::rightward,
                          &FlyerController::upward,      &FlyerController::downward,
                          &FlyerController::rotate_left, &FlyerController::rotate_right};

// The calls take a plain Component so that one table type serves both input classes. Two feeds are
// kept because left and right differ between them: rotate_left for CustomInputs, leftward for
// input_methed.
struct HoldButton {
    const char* name;
    std::function<void(Component&)> down, up;
    Feed custom_feed;  // what CustomInputs writes
    Feed button_feed;  // what input_methed writes
};

// Wraps a method of a concrete input class as a call on its base. The static_cast checks nothing
// at run time, so the component passed in must really be a C: the flag given to buttons() has to
// match the component that spawn() made.
template <class C>
std::function<void(Component&)> op(void (C::*fn)()) {
    return [fn](Component& c) { (static_cast<C&>(c).*fn)(); };
}

// Both components take the same button names, so one table drives either.
std::vector<HoldButton> buttons(bool custom) {
    // The two method pointers have different types, so they could not be the two arms of one
    // conditional; op() turns both into the same std::function type first.
    auto pick = [custom](auto a, auto b) { return custom ? op(a) : op(b); };
    return {
        {"upward", pick(&CustomInputs::Pointer_down_upward, &input_methed::Pointer_down_upward),
         pick(&CustomInputs::Pointer_up_upward, &input_methed::Pointer_up_upward), &FlyerController::upward,
         &FlyerController::upward},
        {"downward", pick(&CustomInputs::Pointer_down_downward, &input_methed::Pointer_down_downward),
         pick(&CustomInputs::Pointer_up_downward, &input_methed::Pointer_up_downward),
         &FlyerController::downward, &FlyerController::downward},
        {"left", pick(&CustomInputs::Pointer_down_left, &input_methed::Pointer_down_left),
         pick(&CustomInputs::Pointer_up_left, &input_methed::Pointer_up_left), &FlyerController::rotate_left,
         &FlyerController::leftward},
        {"right", pick(&CustomInputs::Pointer_down_right, &input_methed::Pointer_down_right),
         pick(&CustomInputs::Pointer_up_right, &input_methed::Pointer_up_right),
         &FlyerController::rotate_right, &FlyerController::rightward},
    };
}

// The parameter picks the input component: true for CustomInputs, false for input_methed. The
// table, the spawned component and the expected feed all follow custom(), which keeps them in
// agreement.
class ButtonsTest : public ::testing::TestWithParam<bool> {
  protected:
    bool custom() const { return GetParam(); }
    // The flying form with its controller on custom input and one of the two input components; the
    // stick for CustomInputs sits on a canvas.
    Component& spawn() {
        SceneObject& canvas = world.create("Canvas");
        canvas.add_component<Canvas>();
        stick = &world.create("Joystick", &canvas).add_component<platform::Joystick>();
        SceneObject& z = world.create("Zindle");
        flyer = &z.add_component<FlyerController>();
        flyer->use_custom_input = true;
        // The turn-or-slide test computes its expected movement from these two speeds, 4 units and
        // 90 degrees a second.
        flyer->move_speed = 4;
        flyer->turn_speed = 90;
        Component* input;
        if (custom()) {
            auto& c = z.add_component<CustomInputs>();
            // The stick has to be assigned before the step below, since a CustomInputs that runs
            // without one reports it in the log.
            c.joystick1 = stick;
            input = &c;
        } else {
            input = &z.add_component<input_methed>();
        }
        world.step();
        return *input;
    }
    Feed feed_of(const HoldButton& b) const { return custom() ? b.custom_feed : b.button_feed; }

    // Owns the scene; flyer and stick are plain pointers to components in it and stay null until
    // spawn() has run.
    testing_support::World world;
    FlyerController* flyer = nullptr;
    platform::Joystick* stick = nullptr;
};

}  // namespace

TEST_P(ButtonsTest, EachButtonHoldsItsOwnFeedAtOneUntilReleased) {
    Component& input = spawn();
    for (const HoldButton& b : buttons(custom())) {
        SCOPED_TRACE(b.name);
        b.down(input);
        world.step();
        // The step in between matters for CustomInputs: the resting stick writes its four feeds in
        // that frame, and they must still read 0 beside the held button.
        for (Feed f : kAllFeeds) EXPECT_EQ(flyer->*f, f == feed_of(b) ? 1 : 0);
        // Five more frames without another call show that a press is held by itself and need not
        // be repeated.
        world.step(5);
        EXPECT_EQ(flyer->*feed_of(b), 1) << "held";
        b.up(input);
        // Read without a step, so the release must write its zero at once. This also leaves all
        // feeds at zero for the next button in the table.
        for (Feed f : kAllFeeds) EXPECT_EQ(flyer->*f, 0);
    }
}

TEST_P(ButtonsTest, AReleaseWithoutAPressWritesZeroAndNothingElse) {
    Component& input = spawn();
    for (const HoldButton& b : buttons(custom())) {
        SCOPED_TRACE(b.name);
        // The value 0.5 differs from both 0 and 1, so any write by the release shows up. The four
        // feeds driven by the stick are left out of this marking.
        for (Feed f : kAllFeeds)
            if (f != &FlyerController::forward && f != &FlyerController::backward &&
                f != &FlyerController::leftward && f != &FlyerController::rightward)
                flyer->*f = 0.5f;
        world.log().clear();
        b.up(input);
        // For "left" with CustomInputs, rotate_left must read 0 and the other three 0.5. With
        // input_methed the same button writes leftward, which is not among these four, so all of
        // them must keep 0.5.
        for (Feed f : {&FlyerController::upward, &FlyerController::downward, &FlyerController::rotate_left,
                       &FlyerController::rotate_right})
            EXPECT_EQ(flyer->*f, f == feed_of(b) ? 0 : 0.5f);
        EXPECT_TRUE(world.log().entries.empty());
    }
}

TEST_P(ButtonsTest, HoldingLeftTurnsWithTheStickAndSlidesWithButtonsOnly) {
    Component& input = spawn();
    const Vec3 from = flyer->transform().position();
    // Index 2 is the "left" row, so the order of the table matters here.
    buttons(custom())[2].down(input);
    // Physics time is what the flyer moves by.
    const double before = world.engine().clock().fixed_time;
    world.step_seconds(1);
    // The elapsed physics time need not be exactly one second, so the expected movement is scaled
    // by the measured value. With t = 0.98 the turn ends at 360 - 88.2 = 271.8 degrees and the
    // slide at x = -3.92.
    const float t = static_cast<float>(world.engine().clock().fixed_time - before);
    const Vec3 moved = flyer->transform().position() - from;
    const float yaw = flyer->transform().euler_angles().y;
    if (custom()) {
        EXPECT_NEAR(glm::length(moved), 0, 1e-4f);
        // A left turn lowers the yaw, and the angle is expected back in the range up to 360, hence
        // 270 and not -90 after a full second.
        EXPECT_NEAR(yaw, 360 - 90 * t, 0.5f) << "turned left";
    } else {
        EXPECT_NEAR(moved.x, -4 * t, 0.1f) << "slid left";
        EXPECT_NEAR(moved.z, 0, 1e-4f);
        // The remainder makes a yaw of 360 count as 0, since both mean that the flyer has not
        // turned.
        EXPECT_NEAR(std::fmod(yaw, 360.0f), 0, 1e-3f);
    }
}

// The generator names the two runs after their component in place of the default index.
INSTANTIATE_TEST_SUITE_P(BothInputs, ButtonsTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "CustomInputs" : "input_methed"; });

TEST(CustomInputsStick, TheStickWritesItsFourFeedsEveryFrameEvenAtRest) {
    testing_support::World world;
    SceneObject& canvas = world.create("Canvas");
    canvas.add_component<Canvas>();
    auto& stick = world.create("Joystick", &canvas).add_component<platform::Joystick>();
    SceneObject& z = world.create("Zindle");
    auto& flyer = z.add_component<FlyerController>();
    z.add_component<CustomInputs>().joystick1 = &stick;
    world.step();

    struct Case {
        const char* what;
        float h, v;
        float forward, backward, leftward, rightward;
    };
    // Each axis feeds a pair with opposite signs, and negative values are not cut off at zero: h =
    // 0.5 and v = -1 give forward -1, backward 1, leftward -0.5 and rightward 0.5. The last row
    // returns to rest to show that no earlier value lingers.
    const Case cases[] = {
        {"at rest", 0, 0, 0, 0, 0, 0},      {"up", 0, 1, 1, -1, 0, 0},
        {"left", -1, 0, 0, 0, 1, -1},       {"half right and down", 0.5f, -1, -1, 1, -0.5f, 0.5f},
        {"back at rest", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stick.set_values(c.h, c.v);
        // The feeds are spoiled before every one of the three frames, so a component that wrote
        // only when the stick moved would fail on the second.
        for (int frame = 0; frame < 3; ++frame) {
            // Another writer between frames is overridden.
            flyer.forward = flyer.backward = flyer.leftward = flyer.rightward = 0.7f;
            flyer.upward = 0.7f;
            world.step();
            EXPECT_EQ(flyer.forward, c.forward);
            EXPECT_EQ(flyer.backward, c.backward);
            EXPECT_EQ(flyer.leftward, c.leftward);
            EXPECT_EQ(flyer.rightward, c.rightward);
            EXPECT_EQ(flyer.upward, 0.7f) << "the buttons' feeds are not the stick's";
        }
    }
}

// On the desktop the keys fly the touch-driven Zindle: the movement keys add to the stick, and the climb,
// sink and turn keys press and release the hold-buttons' feeds as the buttons do.
TEST(CustomInputsKeys, TheKeyboardFliesBesideTheStickAndTheButtons) {
    testing_support::World world;
    SceneObject& canvas = world.create("Canvas");
    canvas.add_component<Canvas>();
    auto& stick = world.create("Joystick", &canvas).add_component<platform::Joystick>();
    SceneObject& z = world.create("Zindle");
    auto& flyer = z.add_component<FlyerController>();
    flyer.use_custom_input = true;
    z.add_component<CustomInputs>().joystick1 = &stick;
    world.step();
    Input::set_key("w", true);
    Input::set_key("space", true);
    Input::set_key("q", true);
    world.step();
    // The stick is at rest and adds nothing, so these values come from the key alone.
    EXPECT_EQ(flyer.forward, 1);
    EXPECT_EQ(flyer.backward, -1);
    EXPECT_EQ(flyer.upward, 1);
    EXPECT_EQ(flyer.rotate_left, 1);
    Input::set_key("w", false);
    Input::set_key("space", false);
    Input::set_key("q", false);
    world.step();
    EXPECT_EQ(flyer.forward, 0);
    // The stick does not write the climb and turn feeds, so their return to zero has to come from
    // the key releases.
    EXPECT_EQ(flyer.upward, 0);
    EXPECT_EQ(flyer.rotate_left, 0);
}

TEST(ControlsWithoutTheirParts, AreReportedAndDoNotCrash) {
    testing_support::World world;
    auto& c = world.add<CustomInputs>("Stray Custom");
    auto& m = world.add<input_methed>("Stray Buttons");
    world.step(2);
    EXPECT_TRUE(world.log().contains("CustomInputs on 'Stray Custom': no flying-robot controller"));
    EXPECT_TRUE(world.log().contains("CustomInputs on 'Stray Custom': no joystick"));
    EXPECT_TRUE(world.log().contains("input_methed on 'Stray Buttons': no flying-robot controller"));
    // With no flyer to write to, each call must simply return; getting to the end of the test is
    // the check.
    c.Pointer_down_left();
    c.Pointer_up_left();
    m.Pointer_down_right();
    m.Pointer_up_right();
    world.step();
}

TEST(RunFastButton, OnlyWritesItsLogLines) {
    testing_support::World world;
    auto& r = world.add<runFast>("Boost");
    world.step();
    struct Case {
        void (runFast::*op)();
        const char* line;
    };
    // The expected texts are the component's own, spelling included; pressed and Pointer_Up share
    // one line.
    const Case cases[] = {
        {&runFast::Pointer_Down, "pointer downo off"},
        {&runFast::Pointer_Up, "pointer up on"},
        {&runFast::pressed, "pointer up on"},
    };
    for (const Case& c : cases) {
        world.log().clear();
        std::invoke(c.op, r);
        // Stops the test when the count is wrong, so that entries[0] is not read from an empty
        // log.
        ASSERT_EQ(world.log().entries.size(), 1u);
        EXPECT_EQ(world.log().entries[0].text, c.line);
        EXPECT_EQ(world.log().entries[0].severity, Severity::message);
    }
}
