// The ad-configuration check behind robot-game --check-ads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ads/mediation/AdConfigurationCheck.h"
#include "app/driver/driver.h"
#include "support/world.h"

namespace {

using testing_support::World;

// Points into the source tree through a path set at build time, so the check reads the asset
// itself and does not depend on the working directory.
const std::filesystem::path kShipped =
    std::filesystem::path(ROBOT_GAME_SOURCE_ASSETS) / "resources" / "Ad Sequence.json";

TEST(AdConfigurationCheck, TheShippedAssetHasNoProblems) {
    EXPECT_EQ(Quillon::CheckAdConfiguration(kShipped), std::vector<std::string>{});
}

TEST(AdConfigurationCheck, ListsEveryProblemOfABrokenFile) {
    // The whole list is compared, so order counts: screen by screen, and within a screen
    // interstitial, rewarded, banner, then native. The screen that names no network gets that line
    // first and its failOver lines after it.
    EXPECT_EQ(Quillon::CheckAdConfiguration(World::fixture_path("ads_broken")),
              (std::vector<std::string>{
                  "screen 0: interstitial sequence[1]: 'Adventa' names no interstitial network",
                  "screen 0: interstitial sequence[2]: 12 is the AudienceNetwork rewarded type, not an "
                  "interstitial one",
                  "screen 0: rewarded sequence[0]: 0 is the Admob interstitial type, not a rewarded one",
                  "screen 0: banner failOver: 99 is no ad type of any network",
                  "screen 1: names no network for any ad format",
                  "screen 1: rewarded failOver: 0 is the Admob interstitial type, not a rewarded one",
                  "screen 1: banner failOver: 0 is the Admob interstitial type, not a banner one",
                  "screen 2: rewarded sequence[0]: 'QuillonAds' names no rewarded network",
                  "screen 2: native sequence: expected a network name or number, got true",
              }));
}

TEST(AdConfigurationCheck, ReportsNetworkProblemsAndTheFirstOtherFault) {
    const auto file = World::fixture_path("ads_broken_field");
    const auto problems = Quillon::CheckAdConfiguration(file);
    // The size is asserted because the lines below index both entries.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "screen 0: rewarded sequence[0]: 'Nimbus' names no rewarded network");
    // Network problems come first and name their screen; the other fault follows and names the
    // file and field.
    EXPECT_EQ(problems[1], file.string() + ", field 'hideAds': expected true or false, got a string");
}

TEST(AdConfigurationCheck, AnUnreadableOrInvalidFileIsOneProblem) {
    testing_support::TempDir dir;
    const auto missing = dir.path() / "none.json";
    EXPECT_EQ(Quillon::CheckAdConfiguration(missing),
              std::vector<std::string>{missing.string() + ": the file cannot be read"});
    const auto bad = dir.path() / "bad.json";
    // The temporary stream closes at the end of this statement, so the cut-off text is on disk
    // before the check opens the file.
    std::ofstream(bad) << "{\"sequence\": [";
    const auto problems = Quillon::CheckAdConfiguration(bad);
    ASSERT_EQ(problems.size(), 1u);
    // rfind with position 0 is a prefix test; the parser's own wording after the prefix is left
    // open.
    EXPECT_EQ(problems[0].rfind(bad.string() + ": not valid JSON: ", 0), 0u) << problems[0];
}

TEST(AdConfigurationCheck, TheDriverOptionExitsWithTheResultBeforeAnySceneLoads) {
    std::ostringstream out, err;
    EXPECT_EQ(robot_game::run({"robot-game", "--check-ads", kShipped.string()}, out, err), 0)
        << out.str() << err.str();
    EXPECT_NE(out.str().find("no problems"), std::string::npos);

    std::ostringstream out2, err2;
    const auto broken = World::fixture_path("ads_broken").string();
    // The scene name is a bad one on purpose: with the error stream empty at the end, the check
    // must have ended the run before the name mattered. The exit code is 1 for a file with nine
    // problems, so it is a flag and not a count.
    EXPECT_EQ(robot_game::run({"robot-game", "--check-ads", broken, "--scene", "NoSuchScene"}, out2, err2),
              1);
    EXPECT_NE(out2.str().find("'Adventa' names no interstitial network"), std::string::npos);
    EXPECT_NE(out2.str().find("9 problems"), std::string::npos);
    EXPECT_EQ(err2.str(), "");
}

}  // namespace
