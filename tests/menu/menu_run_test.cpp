// The menu as a player meets it: robot-game run headless with a script, from the loading screen on.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <fstream>

#include "support/process.h"
#include "support/world.h"

namespace {

// The game runs as its own process here, so the test sees only what leaves it: exit status, the
// dump on standard output and the error stream.
TEST(MenuRun, FromTheLoadingScreenThroughTheStoreIntoLevelZero) {
    testing_support::TempDir dir;
    const auto prefs = dir.path() / "prefs.json";
    // The stream is a temporary, so the file is closed and complete at the end of this statement,
    // before the game is started on it.
    std::ofstream(prefs) << R"({"version": 1, "values": {"TotalEarnings": {"int": 2000}}})";
    const auto run = testing_support::run_shell(
        std::string("'") + ROBOT_GAME_BINARY + "' --headless --dump --script '" +
            testing_support::World::fixture_path("menu_first_visit_script").string() + "' --prefs '" +
            prefs.string() + "' --log '" + (dir.path() / "game.log").string() + "'",
        dir.path() / "stderr.txt");
    const std::string& out = run.out;
    const std::string& err = run.err;
    ASSERT_EQ(run.status, 0) << err;

    // With exceptions off, bad JSON comes back as a discarded value, and the next check can print
    // the raw output.
    const auto doc = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << out;
    EXPECT_EQ(doc["scene"]["name"], "gameplay_new");
    const auto& saved = doc["prefs"];
    // Started with 2000 and left with 500: 1500 were spent on the way.
    EXPECT_EQ(saved["TotalEarnings"]["value"], 500);
    EXPECT_EQ(saved["Char_01"]["value"], 0);
    EXPECT_EQ(saved["Char_02"]["value"], 2500);
    EXPECT_EQ(saved["Level"]["value"], 0);
    EXPECT_EQ(saved["FirstTime"]["value"], 1);
}

}  // namespace
