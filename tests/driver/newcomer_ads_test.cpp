// The newcomer's route with the shipped ad configuration: from the loading screen through the menu
// into level 0, played through to its completion, and home again (the demo run). No interstitial is
// shown on the way: none before the first completed level.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <string>

#include "support/world.h"

namespace {

TEST(NewcomerAds, NoInterstitialBeforeTheFirstCompletedLevel) {
    testing_support::TempDir dir;
    const std::string cmd = std::string("'") + ROBOT_GAME_BINARY + "' --headless --dump --log '" +
                            (dir.path() / "log").string() + "' 2>/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    ASSERT_EQ(pclose(p), 0) << "the demo run completes level 0";
    const nlohmann::json dump = nlohmann::json::parse(out);
    int shown = 0, asked = 0;
    for (const auto& a : dump.at("ads").at("adapters"))
        if (a.at("format") == "interstitial") shown += a.at("stats").at("shows").get<int>();
    for (const auto& s : dump.at("ads").at("screens"))
        if (s.contains("interstitial") && s["interstitial"].value("paced", false)) ++asked;
    EXPECT_EQ(shown, 0);
    EXPECT_GT(asked, 0) << "the pacing holds them back, not an empty configuration";
}

}  // namespace
