// The newcomer's route with the shipped ad configuration: from the loading screen through the menu
// into level 0, played through to its completion, and home again (the demo run). No interstitial is
// shown on the way: none before the first completed level.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <string>

#include "support/process.h"
#include "support/world.h"

namespace {

TEST(NewcomerAds, NoInterstitialBeforeTheFirstCompletedLevel) {
    testing_support::TempDir dir;
    const auto run =
        testing_support::run_shell(std::string("'") + ROBOT_GAME_BINARY + "' --headless --dump --log '" +
                                   (dir.path() / "log").string() + "' 2>/dev/null");
    ASSERT_EQ(run.status, 0) << "the demo run completes level 0";
    const nlohmann::json dump = nlohmann::json::parse(run.out);
    int shown = 0, asked = 0;
    for (const auto& a : dump.at("ads").at("adapters"))
        if (a.at("format") == "interstitial") shown += a.at("stats").at("shows").get<int>();
    for (const auto& s : dump.at("ads").at("screens"))
        if (s.contains("interstitial") && s["interstitial"].value("paced", false)) ++asked;
    EXPECT_EQ(shown, 0);
    EXPECT_GT(asked, 0) << "the pacing holds them back, not an empty configuration";
}

}  // namespace
