// The level loop and its outcome: the clock, the read-outs, the level-end test with the portal
// notification, completion with its payment and unlock, and failure.
#include "gameplay/GameManager.h"
#include "gameplay/GameManager_1.h"
#include "gameplay_scene.h"

using Form = GamePlayManager::first_start_player;

// Seconds are cut off, not rounded: 75.9 is 1 minute and 15 seconds. Minutes do not roll over into
// hours: 3599.5 plus 1 is 3600.5, shown as 60:00. The clock runs from the load on, since start()
// is not called here.
TEST_F(GameplayScene, ClockShowsWholeMinutesAndSeconds) {
    const struct {
        float start;
        double run;
        const char* shown;
    } cases[] = {
        {0, 75.9, "01:15"},
        {3599.5f, 1.0, "60:00"},  // the first hour completes
        {-5, 1.0, "00:-05"},      // a negative clock stops at once and shows its truncated parts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ASSERT_NO_FATAL_FAILURE(load());
        gm->time = c.start;
        world.step_seconds(c.run);
        EXPECT_EQ(text("Canvas/TimeText"), c.shown);
    }
    // `gm` is still the manager of the last case, whose clock was set to -5.
    EXPECT_EQ(gm->time, -5) << "a negative clock never moves";
}

TEST_F(GameplayScene, ClockRunsOnScaledTime) {
    ASSERT_NO_FATAL_FAILURE(load());
    gm->time = 0;
    engine::Time::set_scale(0.5f);
    // At half speed 10.1 s add 5.05 to the clock; the extra 0.1 keeps it clear of the change from
    // 4 to 5.
    world.step_seconds(10.1);
    EXPECT_EQ(text("Canvas/TimeText"), "00:05");
}

// Won or lost, the clock on the HUD behind the end panel stands at the moment the level ended,
// the time the complete panel shows and the stars count.
TEST_F(GameplayScene, TheClockStopsWhenTheAttemptEnds) {
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "completed" : "failed");
        world.prefs().set_int("UnlockedLevels", 5);
        ASSERT_NO_FATAL_FAILURE(load(2));  // no quota: the first death completes it
        start(Form::car_rebort);
        // Stopping at 3.5 keeps the clock half a second from either whole second, so a frame more
        // or less does not change the text.
        world.step_seconds(3.5);
        if (won)
            kill(GameManager::killed_heli);
        else
            gm->Level_Fail();
        // Taken before another frame runs, then compared after 12 s, when the end panel is long
        // up.
        const std::string at_end = text("Canvas/TimeText");
        world.step_seconds(12);
        EXPECT_TRUE(active(won ? "Canvas/LevelCompletePanel" : "Canvas/LevelFailPanel"));
        EXPECT_EQ(text("Canvas/TimeText"), at_end);
        EXPECT_NEAR(gm->play_seconds(), 3.5, 0.1);
    }
}

TEST_F(GameplayScene, KillAndQuotaTexts) {
    ASSERT_NO_FATAL_FAILURE(load(0));  // quota: 5 machine robots, 1 normal robot
    start(Form::car_rebort);
    // Three of the six deaths the level asks for, so it stays open while the texts are read.
    for (int i = 0; i < 3; ++i) kill(GameManager::killed_machine_rebort);
    EXPECT_EQ(text("Canvas/MachineKilled"), "3");
    EXPECT_EQ(text("Canvas/MachineTotal"), " / 5");
    EXPECT_EQ(text("Canvas/NormalKilled"), "0");
    EXPECT_EQ(text("Canvas/NormalTotal"), " / 1");
    EXPECT_EQ(text("Canvas/BossTotal"), " / 0");
    // Writing the counter does not touch the text; the update call does.
    GameManager::killed_heli = 12345;
    gm->Update_EnmyKilledCOunter();
    EXPECT_EQ(text("Canvas/HeliKilled"), "12345") << "no digit grouping";
}

// Follows one completion through its two waits. The first ends between 0.65 and 0.75 s after the
// death, when the camera, the sound flag and the level flag change together; the panel comes up
// within the second after that.
TEST_F(GameplayScene, ZeroQuotaCompletesAtTheFirstDeathAfterItsWaits) {
    world.prefs().set_int("UnlockedLevels", 5);
    ASSERT_NO_FATAL_FAILURE(load(2));
    start(Form::car_rebort);
    // A quota of zero is met from the start, but the level-end test is made only when a death is
    // reported.
    world.step_seconds(5);
    EXPECT_FALSE(active("UICamera")) << "no death, no completion";

    kill(GameManager::killed_heli);
    EXPECT_FALSE(active("Car")) << "every form hides while the completion is pending";
    world.step_seconds(0.65);
    EXPECT_FALSE(active("UICamera"));
    EXPECT_TRUE(GameManager_1::is_player_sound);
    world.step_seconds(0.1);  // the delayed completion has run
    EXPECT_TRUE(active("UICamera"));
    EXPECT_FALSE(GameManager_1::is_player_sound);
    EXPECT_TRUE(GameManager_1::is_level);
    EXPECT_FALSE(active("Canvas/LevelCompletePanel"));
    world.step_seconds(1.0);
    EXPECT_TRUE(active("Canvas/LevelCompletePanel"));
    EXPECT_FALSE(active("Level2"));
    EXPECT_EQ(world.prefs().get_int("TotalEarnings"), 200);
}

// These levels pay 100 times their number, whatever is unlocked. The unlock moves by one only when
// the level played equals the highest unlocked: 4 at 4 gives 5, while 2 at 4 stays. Level 9 is the
// last of the ten, so 9 stays 9.
TEST_F(GameplayScene, CompletionPaysTheLevelAndUnlocksOnlyFromTheHighest) {
    const struct {
        int32_t level, unlocked_before, unlocked_after, paid;
    } cases[] = {
        {4, 4, 5, 400},
        {2, 4, 4, 200},
        {9, 9, 9, 900},
        {5, 4, 4, 500},  // above the highest unlocked, as only a damaged save can be
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // Set again for each case, because the payment and unlock of the case before are still
        // saved.
        world.prefs().set_int("UnlockedLevels", c.unlocked_before);
        world.prefs().set_int("TotalEarnings", 1000);
        ASSERT_NO_FATAL_FAILURE(load(c.level));
        start(Form::Drown);
        // None of these levels has a quota, so a single death of whichever kind completes them.
        kill(GameManager::killed_machine_rebort);
        world.step_seconds(2);
        EXPECT_TRUE(active("Canvas/LevelCompletePanel"));
        EXPECT_EQ(world.prefs().get_int("UnlockedLevels"), c.unlocked_after);
        EXPECT_EQ(world.prefs().get_int("TotalEarnings"), 1000 + c.paid);
    }
}

// Each further death runs the level-end test again with the quota already met. The extra two fall
// 0.3 and 0.6 s after the sixth, both inside the first wait of about 0.7 s.
TEST_F(GameplayScene, DeathsDuringTheCompletionWaitPayOnce) {
    world.prefs().set_int("TotalEarnings", 1000);
    world.prefs().set_int("UnlockedLevels", 0);
    ASSERT_NO_FATAL_FAILURE(load(0));
    start(Form::car_rebort);
    for (int i = 0; i < 5; ++i) kill(GameManager::killed_machine_rebort);
    kill(GameManager::killed_normal_rebort);  // the quota of 6 is reached
    world.step_seconds(0.3);
    kill(GameManager::killed_machine_rebort);
    world.step_seconds(0.3);
    kill(GameManager::killed_machine_rebort);
    // Long enough for a second or third completion to show: three payments would leave 1300.
    world.step_seconds(4);
    EXPECT_TRUE(active("Canvas/LevelCompletePanel"));
    // Level 0 pays 100, not 100 times its number.
    EXPECT_EQ(world.prefs().get_int("TotalEarnings"), 1100);
    EXPECT_EQ(world.prefs().get_int("UnlockedLevels"), 1);
}

TEST_F(GameplayScene, FailureShowsItsPanelAfterTwoSecondsAndSavesNothing) {
    world.prefs().set_int("TotalEarnings", 1000);
    world.prefs().set_int("UnlockedLevels", 0);
    GameManager_1::is_level = true;  // an earlier completion in this run
    ASSERT_NO_FATAL_FAILURE(load(0));
    start(Form::car_rebort);
    // Taken after the start, so that a difference can come only from the failure.
    const auto saved = world.prefs().values();

    gm->Level_Fail();
    EXPECT_FALSE(active("Car"));
    EXPECT_TRUE(active("UICamera"));
    EXPECT_FALSE(GameManager_1::is_player_sound);
    // 1.9 s and then 2.1 s close in on the two-second wait from both sides.
    world.step_seconds(1.9);
    EXPECT_FALSE(active("Canvas/LevelFailPanel"));
    world.step_seconds(0.2);
    EXPECT_TRUE(active("Canvas/LevelFailPanel"));
    EXPECT_FALSE(active("Level0"));
    // The values are compared only after three more seconds, to catch a late write as well.
    world.step_seconds(3);
    EXPECT_EQ(world.prefs().values(), saved);
    EXPECT_TRUE(GameManager_1::is_level);
}

// Whichever outcome comes first stands. A failure 0.3 s after the last death falls before the
// completion has run, one at 1.0 s after it, and neither may undo it. After a failure, a death
// that meets the quota may not complete the level.
TEST_F(GameplayScene, AnAttemptEndsInOneOutcome) {
    enum class Order { fail_while_pending, fail_while_completing, complete_after_fail };
    for (Order order :
         {Order::fail_while_pending, Order::fail_while_completing, Order::complete_after_fail}) {
        SCOPED_TRACE(static_cast<int>(order));
        world.prefs().set_int("TotalEarnings", 1000);
        ASSERT_NO_FATAL_FAILURE(load(2));
        start(Form::car_rebort);
        if (order == Order::complete_after_fail) gm->Level_Fail();
        kill(GameManager::killed_heli);
        world.step_seconds(order == Order::fail_while_pending ? 0.3 : 1.0);
        if (order != Order::complete_after_fail) gm->Level_Fail();
        world.step_seconds(4);

        const bool completed = order != Order::complete_after_fail;
        EXPECT_EQ(active("Canvas/LevelCompletePanel"), completed);
        EXPECT_EQ(active("Canvas/LevelFailPanel"), !completed);
        // One payment of 200 for level 2, or none.
        EXPECT_EQ(world.prefs().get_int("TotalEarnings"), completed ? 1200 : 1000);
    }
}

// Machine, normal and boss robots form the ground quota, here 2, 0 and 1, so the third ground
// death fires the notification. Firing shows the hint and sends every enemy of the level a target
// once more.
TEST_F(GameplayScene, PortalNotificationNeedsTheGroundQuotaAndFiresOnce) {
    // Level 1: machine 2, normal 0, boss 1, helicopter 3, zindle 2.
    ASSERT_NO_FATAL_FAILURE(load(1));
    gm->isPortalLevel = true;
    start(Form::car_rebort);
    auto level_enemies = enemies("Level1");
    auto retargets = [&] {
        int n = 0;
        for (EnemyStandIn* e : level_enemies) n += e->retargets;
        return n;
    };
    // Entering the level may already have set targets, so later counts are measured from here.
    const int at_entry = retargets();

    kill(GameManager::killed_machine_rebort);
    kill(GameManager::killed_machine_rebort);
    EXPECT_FALSE(active("PortalHint1")) << "the boss still stands";
    kill(GameManager::killed_boss_rebort);
    EXPECT_TRUE(active("PortalHint1")) << "no helicopter or zindle needs to have died";
    EXPECT_EQ(retargets(), at_entry + static_cast<int>(level_enemies.size()));

    // Switched off by hand, so that a second firing would show by turning it on again; the
    // unchanged retarget count proves the same.
    at("PortalHint1").set_active(false);
    kill(GameManager::killed_heli);
    kill(GameManager::killed_zindel);
    EXPECT_FALSE(active("PortalHint1"));
    EXPECT_EQ(retargets(), at_entry + static_cast<int>(level_enemies.size()));
}

TEST_F(GameplayScene, PortalNotificationWaitsWhileTheAirKillsExceedTheirQuota) {
    ASSERT_NO_FATAL_FAILURE(load(1));
    gm->isPortalLevel = true;
    start(Form::car_rebort);
    // The three ground deaths that follow meet their quota, and without the extra helicopter they
    // would show the hint. In all seven have died, still under the level's sum of eight.
    for (int i = 0; i < 4; ++i) kill(GameManager::killed_heli);  // one more than the quota of 3
    kill(GameManager::killed_machine_rebort);
    kill(GameManager::killed_machine_rebort);
    kill(GameManager::killed_boss_rebort);
    EXPECT_FALSE(active("PortalHint1"));
}

// The same three deaths that bring up the hint on a portal level; here isPortalLevel is left as
// loaded.
TEST_F(GameplayScene, WithoutPortalTheGroundQuotaShowsNothing) {
    ASSERT_NO_FATAL_FAILURE(load(1));
    start(Form::car_rebort);
    kill(GameManager::killed_machine_rebort);
    kill(GameManager::killed_machine_rebort);
    kill(GameManager::killed_boss_rebort);
    EXPECT_FALSE(active("PortalHint1"));
}
