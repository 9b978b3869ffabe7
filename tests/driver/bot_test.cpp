// The bot plays a gameplay scene through the player's keys: it completes level 0 of the shipped one and
// of an arena, and standing still without firing it is killed there, which shows that the enemies are a
// threat.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "app/bot/bot.h"
#include "support/world.h"

namespace {

struct BotRun {
    int status = -1;
    std::string out;
};

BotRun bot(const std::string& args, bool with_errors = false) {
    testing_support::TempDir dir;
    const std::string cmd = std::string("'") + ROBOT_GAME_BINARY + "' --headless --log '" +
                            (dir.path() / "log").string() + "' " + args +
                            (with_errors ? " 2>&1" : " 2>/dev/null");
    BotRun r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(Bot, CompletesLevelZeroWithItsCoinsPaid) {
    const BotRun r = bot("--bot 0 --seed 1");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("level 0: completed in "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", coins +150"), std::string::npos) << r.out;
}

// An arena built on the PlayerRig prefab names its forms and panels its own way; the bot finds them through
// the arena's controller.
TEST(Bot, CompletesAPlayerRigArenaGivenAsTheScene) {
    const BotRun r =
        bot(std::string("--bot 0 --seed 1 --scene '") + ROBOT_GAME_TEST_FIXTURES + "/arena_rig.json'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("level 0: completed in "), std::string::npos) << r.out;
}

TEST(Bot, RefusesOnlyASceneWithoutAControllerSayingWhy) {
    const BotRun r = bot("--bot 0 --scene MainMenu", true);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("robot-game: --bot: scene 'MainMenu' has no GamePlayManager"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("level 0:"), std::string::npos) << "nothing is played: " << r.out;
}

// Standing still, a newcomer has time to find the keys, but the enemies still win.
TEST(Bot, StandingStillFailsLevelZeroAfterAQuarterMinute) {
    const BotRun r = bot("--bot 0 --bot-style idle --seed 1");
    EXPECT_NE(r.status, 0) << r.out;
    double after = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "level 0: failed after %lf s", &after), 1) << r.out;
    EXPECT_GE(after, 25.0) << r.out;
}

// The start of the curve: a slow, plain player gets through the first levels, while circling in the
// Zindle with fire held no longer clears them unhurt.
TEST(Bot, TheFirstLevelsAreForNewcomersAndCirclingCostsHealth) {
    const BotRun novice = bot("--bot 0-2 --bot-style novice --seed 1");
    EXPECT_EQ(novice.status, 0) << novice.out;
    const BotRun circler = bot("--bot 1-2 --bot-style circler --seed 1");
    EXPECT_EQ(circler.out.find("health 100/100"), std::string::npos) << circler.out;
}

TEST(Bot, TheSameSeedReplaysTheSame) {
    EXPECT_EQ(bot("--bot 0 --seed 3").out, bot("--bot 0 --seed 3").out);
}

TEST(Bot, LevelListsAreParsed) {
    std::string error;
    EXPECT_EQ(robot_game::parse_levels("0-3,7", error), (std::vector<int>{0, 1, 2, 3, 7}));
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(robot_game::parse_levels("3-1", error).empty());
    EXPECT_FALSE(error.empty());
}

}  // namespace
