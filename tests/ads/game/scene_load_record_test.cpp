// What the mediation logs and asks of the networks when the menu and a level load with the shipped
// configuration, held against a recorded file so that reworking the adapters changes none of it.
// ROBOT_GAME_RECORD=1 writes the file anew instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ads/mediation/base/AdSequence.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "platform/sdk/common/ad_sim.h"
#include "support/mediation.h"
#include "support/world.h"

namespace ads_game_test {
namespace {

using Quillon::SO::AdSequence;

const std::filesystem::path kExpected =
    std::filesystem::path(ROBOT_GAME_TEST_FIXTURES).parent_path() / "ads/game/scene_loads.expected";

// The shipped file, with every line of the mediation's log shown when `full` is set.
std::shared_ptr<AdSequence> shipped(bool full) {
    auto text = engine::read_file("assets/resources/Ad Sequence.json");
    EXPECT_TRUE(text);
    auto data = nlohmann::json::parse(text ? *text : "{}");
    if (full) data["logType"] = "Full";
    auto asset = AdSequence::FromJson(data, "Ad Sequence.json");
    EXPECT_TRUE(asset) << asset.message();
    return asset ? *asset : nullptr;
}

void section(std::ostringstream& out, const std::string& title, testing_support::World& world) {
    out << "== " << title << "\n-- log\n";
    for (const auto& e : world.log().entries)
        out << engine::severity_name(e.severity) << ": " << e.text << "\n";
    out << "-- sdk calls\n";
    for (const auto& c : world.engine().module<ad_sim::AdSim>().calls())
        out << ad_sim::network_key(c.network) << " " << c.operation << " [" << c.unit << "]"
            << (c.detail.empty() ? "" : " " + c.detail) << "\n";
    world.log().clear();
    world.engine().module<ad_sim::AdSim>().clear_calls();
}

std::string record() {
    std::ostringstream out;
    for (bool full : {false, true}) {
        testing_support::reset_mediation();
        AdSequence::SetInstance(shipped(full));
        testing_support::World world;
        const std::string level = full ? "logType Full" : "as shipped";
        EXPECT_EQ(world.load_scene("MainMenu"), "");
        world.step_seconds(2);
        section(out, "menu, " + level, world);
        world.prefs().set_int("Level", 0);
        EXPECT_EQ(world.load_scene("gameplay_new"), "");
        world.step_seconds(2);
        section(out, "level 0, " + level, world);
    }
    testing_support::reset_mediation();
    return out.str();
}

TEST(SceneLoadRecord, MenuAndLevelLoadLogAndAskTheNetworksAsRecorded) {
    const std::string now = record();
    if (std::getenv("ROBOT_GAME_RECORD")) {
        std::ofstream(kExpected, std::ios::binary) << now;
        GTEST_SKIP() << "recorded " << kExpected;
    }
    const auto expected = engine::read_file(kExpected);
    ASSERT_TRUE(expected) << kExpected;
    EXPECT_EQ(now, *expected);
}

}  // namespace
}  // namespace ads_game_test
