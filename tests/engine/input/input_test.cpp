// Input edges last one frame, keys and sticks map onto the axes, and scripted values hold until a
// device changes them.
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/input/input_system.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {

// What game code sees each frame.
class Watcher : public Behaviour {
  public:
    // The key whose edges are recorded; a test may set it to a name no key has.
    std::string key = "space";
    // One entry for each update(), so the index is the frame number since the watcher was added.
    std::vector<std::string> seen;
    // Adds a word for each state that is true, in a fixed order, so that tests can compare whole
    // strings. A frame with a fresh press of the key alone reads "down held".
    void update() override {
        std::string s;
        if (Input::get_key_down(key)) s += "down ";
        if (Input::get_key(key)) s += "held ";
        if (Input::get_key_up(key)) s += "up ";
        if (Input::get_button_down("Fire1")) s += "fire-down ";
        if (Input::get_button("Fire1")) s += "fire ";
        if (Input::get_button_up("Fire1")) s += "fire-up ";
        if (Input::pointer_down()) s += "pointer-down ";
        if (Input::pointer_up()) s += "pointer-up ";
        // Every word ends in a space, so the last character is cut off; a frame with nothing in it
        // becomes "-".
        seen.push_back(s.empty() ? "-" : s.substr(0, s.size() - 1));
    }
};

}  // namespace

ENGINE_COMPONENT(Watcher, "InputTestWatcher") {}

namespace {

// The types this file describes, registered by each test that uses them.
void register_test_types() {
    engine::register_type<Watcher>();
}

}  // namespace

namespace {

// Device events go in through this module, while the results are read through the static Input
// calls, as game code does.
InputSystem& devices(World& w) {
    return w.engine().module<InputSystem>();
}

}  // namespace

// One, three and two steps give six entries: nothing, the press, two frames held, the release,
// nothing. The set_key() calls come between steps, so each shows up in the next frame.
TEST(Input, AKeyIsDownForOneFrameHeldWhileItIsAndUpForOneFrame) {
    register_test_types();
    World world;
    auto& w = world.add<Watcher>("Watcher");
    world.step();
    Input::set_key("space", true);
    world.step(3);
    Input::set_key("space", false);
    world.step(2);
    EXPECT_EQ(w.seen, (std::vector<std::string>{"-", "down held", "held", "held", "up", "-"}));
}

TEST(Input, Fire1ComesFromEachOfItsDevicesWithTheSameEdges) {
    register_test_types();
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing and get the
        // input system as an argument.
        void (*hold)(InputSystem&, bool);
    };
    const Case cases[] = {
        {"left ctrl", [](InputSystem& in, bool d) { in.key_event("left ctrl", d); }},
        {"mouse left button", [](InputSystem& in, bool d) { in.mouse_button(1, d); }},
        {"controller A", [](InputSystem& in, bool d) { in.controller_button(0, d); }},
        {"touch",
         [](InputSystem& in, bool d) {
             in.touch(3, {100, 200}, d);
         }},
        {"scripted", [](InputSystem&, bool d) { Input::set_button("Fire1", d); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        // Watches a key name that is never pressed, so that the left ctrl and scripted cases
        // record no words for a key.
        world.add<Watcher>("Watcher").key = "none";
        auto& w = *world.find("Watcher")->get_component<Watcher>();
        world.step();
        c.hold(devices(world), true);
        world.step(2);
        c.hold(devices(world), false);
        world.step(2);
        std::vector<std::string> fire;
        // Mouse and touch also write pointer words, so each frame is cut down to its fire word.
        // "fire" is part of both edge words and is therefore looked for only when neither edge was
        // found: "fire-down fire pointer-down" becomes "fire-down".
        for (const std::string& s : w.seen) {
            std::string f;
            for (const char* part : {"fire-down", "fire-up"})
                if (s.find(part) != std::string::npos) f += part;
            if (f.empty() && s.find("fire") != std::string::npos) f = "fire";
            fire.push_back(f.empty() ? "-" : f);
        }
        EXPECT_EQ(fire, (std::vector<std::string>{"-", "fire-down", "fire", "fire-up", "-"}));
    }
}

// Both changes arrive before the step, so the frame sees down and up together but never held. An
// edge found by comparing the state at two frames would miss the press altogether.
TEST(Input, APressAndReleaseBetweenTwoFramesStillGivesBothEdges) {
    register_test_types();
    World world;
    auto& w = world.add<Watcher>("Watcher");
    world.step();
    Input::set_key("space", true);
    Input::set_key("space", false);
    // The pointer feeds Fire1 too, which is where the fire-down and fire-up in the expected text
    // come from.
    Input::set_pointer({5, 5}, true);
    Input::set_pointer({5, 5}, false);
    world.step(2);
    EXPECT_EQ(w.seen,
              (std::vector<std::string>{"-", "down up fire-down fire-up pointer-down pointer-up", "-"}));
}

TEST(Input, KeysSnapTheAxesAndAddUpWithTheStick) {
    struct Case {
        std::vector<const char*> keys;
        float stick_x, stick_y;  // as the controller reports them: y positive downward
        float horizontal, vertical;
    };
    // Keys count as -1 or 1, the stick is added and the sum is limited to that range: "a" with 0.4
    // gives -0.6, "d" with 0.6 gives 1.6 and so 1. A stick at 0.5 gives 0.5, so values outside the
    // dead zone are not rescaled. Its y is turned over: -0.75 reads as 0.75.
    const Case cases[] = {
        {{}, 0, 0, 0, 0},
        {{"a"}, 0, 0, -1, 0},
        {{"d"}, 0, 0, 1, 0},
        {{"Left"}, 0, 0, -1, 0},  // key names ignore case, as the window spells them
        {{"right"}, 0, 0, 1, 0},
        {{"w"}, 0, 0, 0, 1},
        {{"s"}, 0, 0, 0, -1},
        {{"up"}, 0, 0, 0, 1},
        {{"down"}, 0, 0, 0, -1},
        {{"a", "d"}, 0, 0, 0, 0},
        {{"d", "right"}, 0, 0, 1, 0},
        {{"w", "d"}, 0, 0, 1, 1},
        {{}, 0.5f, -0.75f, 0.5f, 0.75f},
        {{}, 0.1f, 0.1f, 0, 0},  // inside the dead zone
        {{"d"}, 0.6f, 0, 1, 0},  // clamped
        {{"a"}, 0.4f, 0, -0.6f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, stick " << c.stick_x << "," << c.stick_y);
        World world;
        InputSystem& in = devices(world);
        for (const char* k : c.keys) in.key_event(k, true);
        // Axis 0 is horizontal and axis 1 vertical. No step follows, because axes are worked out
        // from the current device state when they are read.
        in.controller_axis(0, c.stick_x);
        in.controller_axis(1, c.stick_y);
        EXPECT_FLOAT_EQ(Input::get_axis("Horizontal"), c.horizontal);
        EXPECT_FLOAT_EQ(Input::get_axis("Vertical"), c.vertical);
    }
}

TEST(Input, AScriptedAxisHoldsUntilADeviceFeedingItChanges) {
    World world;
    InputSystem& in = devices(world);
    // Held by the script through the five steps below, although the w key changes in between,
    // because that key feeds only Vertical.
    Input::set_axis("Horizontal", 0.3f);
    in.key_event("w", true);  // feeds the other axis only
    world.step(5);
    EXPECT_FLOAT_EQ(Input::get_axis("Horizontal"), 0.3f);
    EXPECT_FLOAT_EQ(Input::get_axis("Vertical"), 1.0f);
    in.key_event("d", true);
    EXPECT_FLOAT_EQ(Input::get_axis("Horizontal"), 1.0f);

    Input::set_axis("Vertical", 7.0f);  // out of range: clamped like any axis
    EXPECT_FLOAT_EQ(Input::get_axis("Vertical"), 1.0f);
    Input::set_axis("Vertical", -0.5f);
    in.key_event("w", true);  // no change of the key: the script's value stays
    EXPECT_FLOAT_EQ(Input::get_axis("Vertical"), -0.5f);
    // A real change on this axis ends the scripted -0.5. The w key is still held from above, so 1
    // + 0.8 = 1.8 is limited to 1.
    in.controller_axis(1, -0.8f);
    EXPECT_FLOAT_EQ(Input::get_axis("Vertical"), 1.0f) << "w and the stick, clamped";

    EXPECT_EQ(Input::get_axis("Mouse X"), 0.0f);
}

// Records the axis in fixed_update(), to show that physics code does not see a scripted value one
// frame late.
TEST(Input, ScriptedValuesAreSeenByTheNextFramesFixedSteps) {
    class Flyer : public Behaviour {
      public:
        std::vector<float> seen;
        void fixed_update() override { seen.push_back(Input::get_axis("Vertical")); }
    };
    World world;
    auto& f = world.add<Flyer>("Flyer");
    world.step_seconds(0.1);
    // Drops the samples taken before the value was set, so front() is the first fixed step after
    // set_axis().
    f.seen.clear();
    Input::set_axis("Vertical", 1);
    world.step_seconds(0.1);
    ASSERT_FALSE(f.seen.empty());
    EXPECT_EQ(f.seen.front(), 1.0f) << "held values are live, not taken at the input phase";
}

TEST(Input, ThePointerFollowsTheMouseAndTheFirstTouch) {
    World world;
    InputSystem& in = devices(world);
    in.pointer_moved({10, 20});
    EXPECT_EQ(Input::pointer_position(), Vec2(10, 20));
    EXPECT_FALSE(Input::pointer_held());

    // No touch_role is set here, so the first finger down becomes the pointer and keeps it until
    // it lifts.
    in.touch(1, {100, 100}, true);
    in.touch(2, {500, 500}, true);
    in.touch(2, {600, 600}, true);  // a second finger does not move the pointer
    EXPECT_EQ(Input::pointer_position(), Vec2(100, 100));
    EXPECT_TRUE(Input::pointer_held());
    // The lift carries a position of its own, and the pointer must take it: a button is released
    // where the finger left, not where it last moved.
    in.touch(1, {120, 110}, false);
    EXPECT_EQ(Input::pointer_position(), Vec2(120, 110)) << "released where the finger left";
    EXPECT_TRUE(Input::pointer_held()) << "the second finger is still down";
    in.touch(2, {600, 600}, false);
    EXPECT_FALSE(Input::pointer_held());
    EXPECT_FALSE(Input::get_button("Fire1"));
}

namespace {

// Fingers left of x 500 steer, up to 1000 turn and aim, beyond that are the UI's.
void split_screen(InputState& s) {
    s.touch_role = [](const Vec2& p) {
        return p.x < 500    ? InputState::TouchRole::stick
               : p.x < 1000 ? InputState::TouchRole::look
                            : InputState::TouchRole::ui;
    };
    s.touch_stick_radius = 100;
}

}  // namespace

TEST(Input, TouchStickTurnAndPointerFingersActTogether) {
    World world;
    InputSystem& in = devices(world);
    split_screen(in.state());
    struct Case {
        const char* what;
        Vec2 from, to;
        float horizontal, vertical;
    };
    // The offset is divided by the radius and its length held to 1: (50, 50) gives 0.5 on both
    // axes, and (200, 200) is about 283 long and shrinks to 0.7071 each. Ten pixels give 0.1,
    // inside the dead zone. Larger y means positive Vertical here, the reverse of the controller's
    // stick.
    const Case cases[] = {
        {"right and forward", {200, 200}, {250, 250}, 0.5f, 0.5f},
        {"past the edge stays at full deflection", {200, 200}, {200, 0}, 0.0f, -1.0f},
        {"diagonal past the edge", {200, 200}, {400, 400}, 0.7071f, 0.7071f},
        {"inside the dead zone", {200, 200}, {210, 200}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // The landing point becomes the centre of the stick; the next call for the same finger,
        // still down, is a move away from it.
        in.touch(1, c.from, true);
        in.touch(1, c.to, true);
        EXPECT_NEAR(Input::get_axis("Horizontal"), c.horizontal, 1e-3) << c.what;
        EXPECT_NEAR(Input::get_axis("Vertical"), c.vertical, 1e-3) << c.what;
        in.touch(1, c.to, false);
        EXPECT_EQ(Input::get_axis("Horizontal"), 0.0f) << c.what << ": lifted";
    }

    // A stick, a turning finger and a UI finger at once, each doing its own in the same frame.
    in.touch(1, {200, 200}, true);
    in.touch(2, {700, 300}, true);
    in.touch(3, {1500, 100}, true);
    // Lets the landing pass as a frame of its own, so the moves below are the only motion in the
    // next one.
    world.step();
    in.touch(1, {200, 300}, true);
    in.touch(2, {740, 320}, true);
    world.step();
    // Finger 1 moved 100 pixels from its landing point, the full radius, while finger 2 went from
    // x 700 to 740.
    EXPECT_EQ(Input::get_axis("Vertical"), 1.0f);
    EXPECT_EQ(Input::get_axis("Mouse X"), 40.0f) << "pixels the turning finger moved this frame";
    EXPECT_TRUE(Input::pointer_held());
    EXPECT_EQ(Input::pointer_position(), Vec2(1500, 100)) << "only a UI finger is the pointer";
    world.step();
    EXPECT_EQ(Input::get_axis("Mouse X"), 0.0f) << "a finger at rest turns nothing";

    in.touch(4, {100, 100}, true);  // a second finger where the stick is turns instead
    in.touch(4, {110, 100}, true);
    world.step();
    EXPECT_EQ(Input::get_axis("Vertical"), 1.0f) << "the first stick finger keeps the stick";
    EXPECT_EQ(Input::get_axis("Mouse X"), 10.0f);
    // All are lifted at a place in the stick's area, yet finger 3 must still release the pointer:
    // the role is fixed when a finger lands, not when it lifts.
    for (int f : {1, 2, 3, 4}) in.touch(f, {0, 0}, false);
    world.step();
    EXPECT_FALSE(Input::pointer_held());
    EXPECT_EQ(Input::get_axis("Vertical"), 0.0f);
}

TEST(Input, ATouchZoneHoldsItsActionOnlyWhileItsFirstFingerStaysOnIt) {
    World world;
    InputSystem& in = devices(world);
    split_screen(in.state());
    // The zone covers x 1100 to 1200 and y 0 to 100. That lies in the UI's part of the screen, so
    // the zone has to be asked before touch_role.
    in.state().set_touch_zone("jump", {1100, 0, 100, 100});
    // Steps one frame before it looks, so the touches made since the last call are judged
    // together.
    auto seen = [&] {
        world.step();
        std::string s = Input::get_action_down("Jump") ? "down " : "";
        s += Input::get_action("Jump") ? "held" : "-";
        return s;
    };
    in.touch(1, {1150, 50}, true);
    EXPECT_EQ(seen(), "down held");
    EXPECT_FALSE(Input::pointer_held()) << "a zone's finger is not the UI's";
    in.touch(2, {1160, 60}, true);
    EXPECT_EQ(seen(), "held") << "a second finger on a held button starts nothing";
    in.touch(2, {1160, 60}, false);
    in.touch(1, {1250, 50}, true);  // slid off
    EXPECT_EQ(seen(), "-");
    in.touch(1, {1150, 50}, true);  // and back
    EXPECT_EQ(seen(), "-") << "coming back presses nothing";
    in.touch(1, {1150, 50}, false);
    // Lifted and put down again between two frames: the new landing counts as a press, unlike the
    // slide back above.
    in.touch(1, {1150, 50}, true);
    EXPECT_EQ(seen(), "down held") << "a new touch presses it again";
    in.touch(1, {1150, 50}, false);
    // The finger lifts and space goes down before the same step. Jump was held in the frame
    // before, yet the key counts as a new press, so "down" is expected again.
    Input::set_key("space", true);
    EXPECT_EQ(seen(), "down held") << "the key still jumps";
}

// The answer follows the last event, whichever device sent it, and needs no step.
TEST(Input, TheLatestInputDecidesWhetherTouchIsInUse) {
    World world;
    InputSystem& in = devices(world);
    EXPECT_FALSE(in.state().touch_in_use());
    in.touch(1, {10, 10}, true);
    EXPECT_TRUE(in.state().touch_in_use());
    in.touch(1, {10, 10}, false);
    in.key_event("w", true);
    EXPECT_FALSE(in.state().touch_in_use()) << "a key press brings the keyboard hints back";
    in.touch(2, {10, 10}, true);
    // Finger 2 is still on the screen here, so a finger being down is not enough to keep touch in
    // use.
    in.mouse_button(1, true);
    EXPECT_FALSE(in.state().touch_in_use());
}
