// The bot plays a gameplay scene through the player's keys: it completes level 0 of the shipped one and
// of an arena, and standing still without firing it is killed there, which shows that the enemies are a
// threat. Through touches alone (a stick, an aiming drag, the buttons where the UI puts them) it
// completes level 0 too, climbing and sinking in the Zindle on its touch buttons.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "app/bot/bot.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui_system.h"
#include "gameplay/GamePlayManager.h"
#include "support/process.h"
#include "support/world.h"

namespace {

testing_support::ProcessRun bot(const std::string& args, bool with_errors = false) {
    testing_support::TempDir dir;
    return testing_support::run_shell(std::string("'") + ROBOT_GAME_BINARY + "' --headless --log '" +
                                      (dir.path() / "log").string() + "' " + args +
                                      (with_errors ? " 2>&1" : " 2>/dev/null"));
}

TEST(Bot, CompletesLevelZeroWithItsCoinsPaid) {
    const testing_support::ProcessRun r = bot("--bot 0 --seed 1");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("level 0: completed in "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", coins +150"), std::string::npos) << r.out;
}

// An arena built on the PlayerRig prefab names its forms and panels its own way; the bot finds them through
// the arena's controller.
TEST(Bot, CompletesAPlayerRigArenaGivenAsTheScene) {
    const testing_support::ProcessRun r =
        bot(std::string("--bot 0 --seed 1 --scene '") + ROBOT_GAME_TEST_FIXTURES + "/arena_rig.json'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("level 0: completed in "), std::string::npos) << r.out;
}

TEST(Bot, RefusesOnlyASceneWithoutAControllerSayingWhy) {
    const testing_support::ProcessRun r = bot("--bot 0 --scene MainMenu", true);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("robot-game: --bot: scene 'MainMenu' has no GamePlayManager"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("level 0:"), std::string::npos) << "nothing is played: " << r.out;
}

// Standing still, a newcomer has time to find the keys, but the enemies still win.
TEST(Bot, StandingStillFailsLevelZeroAfterAQuarterMinute) {
    const testing_support::ProcessRun r = bot("--bot 0 --bot-style idle --seed 1");
    EXPECT_NE(r.status, 0) << r.out;
    double after = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "level 0: failed after %lf s", &after), 1) << r.out;
    EXPECT_GE(after, 25.0) << r.out;
}

// The start of the curve: a slow, plain player gets through the first levels, while circling in the
// Zindle with fire held no longer clears them unhurt.
TEST(Bot, TheFirstLevelsAreForNewcomersAndCirclingCostsHealth) {
    const testing_support::ProcessRun novice = bot("--bot 0-2 --bot-style novice --seed 1");
    EXPECT_EQ(novice.status, 0) << novice.out;
    const testing_support::ProcessRun circler = bot("--bot 1-2 --bot-style circler --seed 1");
    EXPECT_EQ(circler.out.find("health 100/100"), std::string::npos) << circler.out;
}

TEST(Bot, TheSameSeedReplaysTheSame) {
    EXPECT_EQ(bot("--bot 0 --seed 3").out, bot("--bot 0 --seed 3").out);
}

// On a phone's screen (844×390 CSS pixels at three device pixels each), fingers only: no key is ever
// pressed, so the hints stay hidden all along, and the Zindle climbs while a finger holds UP and sinks
// while one holds DOWN.
TEST(Bot, CompletesLevelZeroByTouchAloneClimbingAndSinkingInTheZindle) {
    testing_support::World world;
    engine::Engine& e = world.engine();
    e.module<engine::UiSystem>().screen_size = {2532, 1170};
    world.prefs().set_int("FirstTime", 1);
    world.prefs().set_int("Level", 0);
    ASSERT_EQ(world.load_scene("gameplay_new"), "");
    const engine::InputState& in = e.module<engine::InputSystem>().state();
    robot_game::Bot bot(robot_game::BotStyle::play, 1, robot_game::BotInput::touch);
    double over_at = -1, climbed = 0, sunk = 0;
    bool touched = false, keys_seen = false;
    for (int frame = 0; frame < 60 * 120; ++frame) {
        bot.act(e);
        const auto& zindle = GamePlayManager::GM->drown_player;
        engine::SceneObject* body = zindle.size() > 1 ? zindle[1].get() : nullptr;
        const float before = body ? body->transform().position().y : 0.0f;
        world.step();
        const float rise = body ? body->transform().position().y - before : 0.0f;
        if (in.action("Climb")) climbed += rise;
        if (in.action("Sink")) sunk -= rise;
        touched = touched || in.touch_in_use();
        keys_seen = keys_seen || (touched && !in.touch_in_use());
        if (bot.level_over(e)) {
            if (over_at < 0) over_at = e.clock().time;
            if (e.clock().time - over_at > 0.5) break;
        }
    }
    bot.release_all(e);
    EXPECT_TRUE(bot.completed(e)) << robot_game::touch_line(bot.touches());
    EXPECT_TRUE(touched);
    EXPECT_FALSE(keys_seen) << "a key or mouse press was seen";
    EXPECT_GT(climbed, 1.0) << "metres climbed while UP was held";
    EXPECT_GT(sunk, 1.0) << "metres sunk while DOWN was held";
    const auto& t = bot.touches();
    EXPECT_GE(t.taps, 2) << "START and the switch to the Zindle at least";
    EXPECT_GT(t.stick, 5.0);
    EXPECT_GT(t.look, 0.5);
    EXPECT_GT(t.fire, 2.0);
}

// The same from the command line, headless: the level's line, and a line of what was done by touch.
TEST(Bot, TouchInputIsAnOptionAndReportsItsTouches) {
    const testing_support::ProcessRun r = bot("--bot 0 --seed 1 --bot-input touch");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("level 0: completed in "), std::string::npos) << r.out;
    double stick = 0, aim = 0, climb = 0, sink = 0, fire = 0;
    int taps = 0;
    const size_t at = r.out.find("touch: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    ASSERT_EQ(std::sscanf(r.out.c_str() + at,
                          "touch: %d taps; seconds held: stick %lf, aim %lf, climb %lf, sink %lf, fire %lf",
                          &taps, &stick, &aim, &climb, &sink, &fire),
              6)
        << r.out;
    EXPECT_GT(climb, 0) << r.out;
    EXPECT_GT(sink, 0) << r.out;
    EXPECT_EQ(bot("--bot 0 --bot-input feet", true).status, 2);
}

TEST(Bot, LevelListsAreParsed) {
    const auto good = robot_game::parse_levels("0-3,7");
    ASSERT_TRUE(good) << good.message();
    EXPECT_EQ(*good, (std::vector<int>{0, 1, 2, 3, 7}));
    const auto backwards = robot_game::parse_levels("3-1");
    EXPECT_FALSE(backwards);
    EXPECT_EQ(backwards.message(), "--bot takes levels like 0, 0-9 or 2,5 (got '3-1')");
}

}  // namespace
