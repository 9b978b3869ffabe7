// The input map: actions follow their bindings, a map file remaps them, and a binding the game does not
// know is reported while the action keeps its default.
#include "engine/input/input_map.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "support/world.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::World;

// A frame's edge is gone at the next step while the held state lasts: after one step Fire is both
// down and held, after three more it is only held, and the release gives one frame of up.
TEST(InputMap, FireIsHeldWhileItsKeyIsAndDownForOneFrame) {
    World world;
    auto& in = world.engine().module<InputSystem>();
    in.key_event("left ctrl", true);
    world.step();
    EXPECT_TRUE(Input::get_action("Fire"));
    EXPECT_TRUE(Input::get_action_down("Fire"));
    world.step(3);
    EXPECT_TRUE(Input::get_action("Fire"));
    EXPECT_FALSE(Input::get_action_down("Fire"));
    in.key_event("left ctrl", false);
    world.step();
    EXPECT_FALSE(Input::get_action("Fire"));
    EXPECT_TRUE(Input::get_action_up("Fire"));
}

TEST(InputMap, MouseAndControllerButtonsPressTheSameActions) {
    World world;
    auto& in = world.engine().module<InputSystem>();
    // Button 3 is not bound to Missile and button 2 is. The held state is read without a step, so
    // it must follow the event at once.
    in.mouse_button(3, true);
    EXPECT_FALSE(Input::get_action("Missile"));
    in.mouse_button(2, true);
    EXPECT_TRUE(Input::get_action("Missile"));
    EXPECT_TRUE(Input::action_by_mouse_only("Missile"));
    in.controller_button(6, true);  // start
    EXPECT_TRUE(Input::get_action("Pause"));
    // The label names the key even though the controller pressed the action.
    EXPECT_EQ(Input::action_label("Pause"), "Esc");
}

// The list in the file replaces the bindings of Fire instead of adding to them, which is why left
// ctrl must stop working.
TEST(InputMap, ARemappedKeyInTheMapFileWorksAndTheOldOneNoLonger) {
    TempDir dir;
    const auto file = dir.path() / "map.json";
    std::ofstream(file) << R"({"actions": {"Fire": ["key:j"]}})";
    InputMap map;
    EXPECT_TRUE(map.load_file(file).empty());
    World world;
    auto& state = world.engine().module<InputSystem>().state();
    // The world has a map of its own, so the loaded one is assigned to it before any key is sent.
    state.map() = map;
    state.key_event("left ctrl", true);
    EXPECT_FALSE(state.action("Fire"));
    state.key_event("j", true);
    EXPECT_TRUE(state.action("Fire"));
    EXPECT_EQ(map.label("Fire"), "J");
}

// Bindings are judged one by one: the two bad ones are reported and keep their defaults, while
// Missile in the same file still moves to G.
TEST(InputMap, AnUnknownKeyNameIsReportedAndTheDefaultKept) {
    InputMap map;
    const auto problems = map.apply(nlohmann::json::parse(R"({"actions": {"Fire": ["key:nosuchkey"],
                                                                        "Pause": ["pad:q"],
                                                                        "Missile": ["key:g"]}})"),
                                    "map.json");
    // Both the key name and the source name passed to apply() have to appear in the message, so a
    // player can find the entry.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("nosuchkey"), std::string::npos);
    EXPECT_NE(problems[0].find("map.json"), std::string::npos);
    EXPECT_EQ(map.label("Fire"), "Ctrl");
    EXPECT_EQ(map.label("Pause"), "Esc");
    EXPECT_EQ(map.label("Missile"), "G");
}

// Claiming uses the press up for the frame, so two parts of the game that both listen for Pause
// cannot both act on one Esc.
TEST(InputMap, OnePressReachesOneClaimant) {
    World world;
    auto& in = world.engine().module<InputSystem>();
    in.key_event("escape", true);
    world.step();
    EXPECT_TRUE(Input::claim_action_press("Pause"));
    EXPECT_FALSE(Input::claim_action_press("Pause"));
    world.step();
    EXPECT_FALSE(Input::claim_action_press("Pause"));  // held, not pressed again
}

TEST(InputMap, AMapNestedDeeperThanTheParseLimitKeepsTheDefaultsWithAReason) {
    // A hundred thousand nested lists: read by a recursive parse or dump, this overflowed the stack.
    const auto file =
        std::filesystem::path(ROBOT_GAME_TEST_FIXTURES) / "fuzz" / "input_map" / "deep_bindings.json";
    InputMap map;
    const auto problems = map.load_file(file);
    // The file is refused as a whole with one reason, not one for every level.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("deep_bindings.json: nested deeper than 256 levels"), std::string::npos)
        << problems[0];
    EXPECT_EQ(map.label("Fire"), "Ctrl");
    // Within the limit, a list where a binding belongs is named, not printed.
    const auto nested = map.load_text(R"({"actions": {"Fire": [[["key:j"]]]}})", "map.json");
    // This text is five levels deep, two objects and three lists, so it parses. The valid key:j
    // inside must not be dug out: the binding itself is a list and is refused.
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_NE(nested[0].find("unknown binding (a list)"), std::string::npos) << nested[0];
    EXPECT_EQ(map.label("Fire"), "Ctrl");
}
