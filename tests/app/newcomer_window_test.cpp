// A new player's first minute replayed in a window (a virtual display with a window manager): the game on
// fresh saves plays assets/scripts/newcomer_tutorial.json through the keys, whose expectations fail the
// run unless every tutorial prompt comes in its turn and none is left once its lesson is done.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "support/process.h"
#include "support/virtual_display.h"
#include "support/world.h"

namespace {

namespace fs = std::filesystem;

TEST(NewcomerReplay, InAWindowTheTutorialPromptsComeInTurnAndStopOnceDone) {
    testing_support::VirtualDisplay display;
    if (!display.failure().empty()) GTEST_SKIP() << "no virtual display: " << display.failure();
    EXPECT_TRUE(display.start_window_manager()) << "openbox is one of scripts/packages.txt";
    testing_support::TempDir dir;
    // The window's settings file goes to the test's folder, never the user's config.
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path assets = ROBOT_GAME_SOURCE_ASSETS;
    const testing_support::ProcessRun run =
        testing_support::run_process(ROBOT_GAME_BINARY,
                                     {"--script", (assets / "scripts" / "newcomer_tutorial.json").string(),
                                      "--prefs", (dir.path() / "prefs.json").string(), "--ad-sim",
                                      (assets / "scripts" / "screenshots" / "no_ads.json").string(), "--log",
                                      (dir.path() / "log.txt").string()},
                                     dir.path(), 240);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("SDL_AUDIODRIVER");
    std::ifstream log_file(dir.path() / "log.txt");
    const std::string log{std::istreambuf_iterator<char>(log_file), {}};
    if (log.find("window open") == std::string::npos)
        GTEST_SKIP() << "the display offers no OpenGL 3.3 core context: " << run.err;
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    std::ifstream saved(dir.path() / "prefs.json");
    const nlohmann::json prefs = nlohmann::json::parse(saved);
    for (const char* key : {"TutorialMove", "TutorialFire", "TutorialToRobot", "TutorialToZindle",
                            "TutorialLanding", "TutorialToCar", "TutorialHealthKit"})
        EXPECT_EQ(prefs["values"][key]["int"], 1) << key;
    EXPECT_FALSE(prefs["values"].contains("TutorialPortal")) << "level 3's lesson waits for level 3";
}

}  // namespace
