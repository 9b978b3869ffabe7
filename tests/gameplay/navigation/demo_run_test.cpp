// The demo run, played by robot-game as a user runs it: from the loading screen through the menu into
// level 0 and home again.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/process.h"
#include "support/world.h"

namespace navigation_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::TempDir;

// Both the source of the files that tests copy and the place the expected pay is read from, so the
// expectations follow the assets.
const fs::path kAssets = ROBOT_GAME_SOURCE_ASSETS;

using GameRun = testing_support::ProcessRun;

// `before` goes in front of the program (environment changes), `args` after it.
GameRun run_game(const TempDir& dir, const std::string& before, const std::string& args) {
    // The single quotes keep a path with spaces in one piece in the shell. The log and stderr go
    // into the test's own directory, which keeps runs apart and leaves stdout to be checked on its
    // own.
    return testing_support::run_shell(before + " '" + ROBOT_GAME_BINARY + "' " + args + " --log '" +
                                          (dir.path() / "game.log").string() + "'",
                                      dir.path() / "stderr.txt");
}

// With exceptions switched off, a file that is missing or malformed gives a discarded value
// instead of throwing.
json read_json(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in, nullptr, false);
}

// Returns a reference into the caller's document, so a test can edit the fields in place and then
// write the scene out. The document must outlive the reference, and the controller must be the
// object's first component.
json& controller_fields(json& scene) {
    for (json& o : scene["objects"])
        if (o["name"] == "GameController") return o["components"][0]["fields"];
    throw std::runtime_error("the gameplay scene has no GameController");
}

// What completing level 0 pays, as the gameplay scene says.
int level_zero_score() {
    json scene = read_json(kAssets / "scenes" / "gameplay_new.json");
    return controller_fields(scene)["Per_Level_Score"][0].get<int>();
}

// A key that was never saved reads as 0, so an expected 0 is met by an absent key as well as by a
// stored zero. The file itself must hold a "values" object.
int saved_int(const fs::path& prefs, const char* key) {
    const json doc = read_json(prefs);
    return doc["values"].contains(key) ? doc["values"][key]["int"].get<int>() : 0;
}

// Removes both variables from the child's environment, so the game finds neither an X11 nor a
// Wayland display, even when the tests run on a desktop.
const std::string kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY";

// The process has ended before anything is checked, so the results are read from the prefs file it
// was told to use. The expected coins come from the scene, and a change to the level's pay doesn't
// break the test.
TEST(DemoRun, TheBotWinsLevelZeroAndTheRunComesHomeWithItsCoinsAndTheNextLevel) {
    TempDir dir;
    const fs::path prefs = dir.path() / "prefs.json";
    const GameRun r = run_game(dir, "",
                               "--headless --script '" + (kAssets / "scripts" / "demo.json").string() +
                                   "' --prefs '" + prefs.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(saved_int(prefs, "TotalEarnings"), level_zero_score());
    EXPECT_EQ(saved_int(prefs, "UnlockedLevels"), 1);
    EXPECT_EQ(saved_int(prefs, "Level"), 0);
}

// The demo's "completed" is what the save says, not what the script got through: a level that pays
// nothing is not completed, even with every step of the script met.
TEST(DemoRun, ALevelThatPaysNothingIsNotCompletedWhateverTheScriptSays) {
    TempDir dir;
    // Two asset files are edited below, so the run gets a copy and the source assets stay as they
    // are.
    const fs::path assets = dir.path() / "assets";
    fs::copy(kAssets, assets, fs::copy_options::recursive);
    json scene = read_json(assets / "scenes" / "gameplay_new.json");
    // With a pay of 0 a win leaves the coins where they were, which is the one sign of completion
    // this test takes away.
    controller_fields(scene)["Per_Level_Score"][0] = 0;
    std::ofstream(assets / "scenes" / "gameplay_new.json") << scene.dump(2);
    json demo = read_json(assets / "scripts" / "demo.json");
    json kept = json::array();
    // Steps that wait for a log line are dropped, so that none of them can end the run first. The
    // verdict is then left to what was saved.
    for (const json& step : demo["steps"])
        if (!step.contains("expect_log")) kept.push_back(step);
    demo["steps"] = kept;
    std::ofstream(assets / "scripts" / "demo.json") << demo.dump(2);

    const GameRun r = run_game(dir, kNoDisplay + " XDG_DATA_HOME='" + (dir.path() / "data").string() + "'",
                               "--assets '" + assets.string() + "'");
    EXPECT_NE(r.status, 0);
    // Only the start of the message is matched; what follows the coin counts is left open.
    EXPECT_NE(r.out.find("demo: failed: level 0 was not completed (coins 0 -> 0"), std::string::npos)
        << r.out;
}

// The three runs share one data directory on purpose: anything an earlier run saved there would
// show up in the outcome of the next.
TEST(DemoRun, WithoutADisplayTheGamePlaysTheDemoOnFreshSavesAndPrintsItsOutcome) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    const std::string env = kNoDisplay + " XDG_DATA_HOME='" + data.string() + "'";
    const std::string outcome = "demo: level 0 completed, coins 0 -> " + std::to_string(level_zero_score()) +
                                ", unlocked levels 0 -> 1\n";

    const GameRun plain = run_game(dir, env, "");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, outcome);
    EXPECT_FALSE(fs::exists(data / "robot-game" / "prefs.json")) << "the player's own saves are left alone";

    const GameRun again = run_game(dir, env, "");
    EXPECT_EQ(again.status, 0) << again.err;
    // Had the first run kept its save, this one would begin with the coins already earned and the
    // line would not start from "coins 0".
    EXPECT_EQ(again.out, outcome) << "every demo starts from a first run";

    const GameRun dumped = run_game(dir, env, "--dump");
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    const json doc = json::parse(dumped.out, nullptr, false);
    // With --dump stdout belongs to the JSON, and a stray line there would make the parse fail.
    // The outcome is therefore looked for on stderr.
    ASSERT_FALSE(doc.is_discarded()) << "stdout holds exactly one JSON document:\n" << dumped.out;
    EXPECT_EQ(doc["scene"]["name"], "MainMenu");
    EXPECT_NE(dumped.err.find(outcome), std::string::npos) << dumped.err;
}

// Even without a display, either option must turn the demo off: --seconds ends the run by the
// clock, and --scene leaves stdout empty.
TEST(DemoRun, ALimitOrAChosenSceneReplacesTheDemo) {
    TempDir dir;
    const fs::path prefs = dir.path() / "prefs.json";
    const GameRun limited = run_game(dir, kNoDisplay, "--seconds 1 --dump --prefs '" + prefs.string() + "'");
    ASSERT_EQ(limited.status, 0) << limited.err;
    const json doc = json::parse(limited.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << limited.out;
    // Checked on the unscaled clock, which a changed time scale doesn't affect; 0.02 leaves room
    // for the run to end on a whole frame.
    EXPECT_NEAR(doc["time"]["unscaled_time"].get<double>(), 1.0, 0.02);
    EXPECT_EQ(limited.err.find("demo:"), std::string::npos) << limited.err;

    const GameRun scene = run_game(dir, kNoDisplay, "--scene gameplay_new --prefs '" + prefs.string() + "'");
    EXPECT_EQ(scene.status, 0) << scene.err;
    EXPECT_EQ(scene.out, "") << "a chosen scene plays its short stretch, not the demo";
}

}  // namespace
}  // namespace navigation_test
