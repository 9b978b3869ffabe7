// Stars and best times: what a completion wins, what is kept of it, and the complete panel's line.
#include <gtest/gtest.h>

#include "gameplay/GameManager.h"
#include "gameplay/LevelRecord.h"
#include "gameplay_scene.h"

using Form = GamePlayManager::first_start_player;

TEST(LevelRecord, StarsForTimeAndHealth) {
    const LevelGoals goals{90, 50};
    const struct {
        float seconds, health;
        LevelGoals goals;
        int32_t stars;
    } cases[] = {
        {120, 10, goals, 1}, {90, 10, goals, 2}, {120, 50, goals, 2},
        {30, 100, goals, 3}, {30, 100, {}, 1},  // a level without goals wins only completion
        {-1, 100, goals, 2},                    // a damaged clock wins no time star
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s, health " << c.health);
        EXPECT_EQ(LevelRecord::stars_for(c.seconds, c.health, c.goals), c.stars);
    }
}

TEST(LevelRecord, BetterResultsReplaceWorseOnesDoNot) {
    engine::Prefs prefs;
    EXPECT_EQ(LevelRecord::read(prefs, 3).stars, 0);
    EXPECT_FALSE(LevelRecord::read(prefs, 3).best_time);

    LevelRecord::save(prefs, 3, 2, 95.7f);
    EXPECT_EQ(prefs.get_int("Stars3"), 2);
    EXPECT_EQ(prefs.get_int("BestTime3"), 95);

    LevelRecord::save(prefs, 3, 1, 120);  // worse on both: nothing changes
    EXPECT_EQ(prefs.get_int("Stars3"), 2);
    EXPECT_EQ(prefs.get_int("BestTime3"), 95);

    const LevelRecord r = LevelRecord::save(prefs, 3, 3, 80);  // better on both
    EXPECT_EQ(prefs.get_int("Stars3"), 3);
    EXPECT_EQ(prefs.get_int("BestTime3"), 80);
    EXPECT_EQ(r.line(), "3/3 stars  01:20");

    LevelRecord::save(prefs, 3, 1, 70);  // faster but fewer stars: the time alone improves
    EXPECT_EQ(prefs.get_int("Stars3"), 3);
    EXPECT_EQ(prefs.get_int("BestTime3"), 70);
    EXPECT_FALSE(prefs.has_key("Stars2")) << "each level keeps its own record";
}

TEST(LevelRecord, DamagedSavedRecordsReadInRange) {
    engine::Prefs prefs;
    prefs.set_int("Stars1", 99);
    prefs.set_int("BestTime1", -40);
    const LevelRecord r = LevelRecord::read(prefs, 1);
    EXPECT_EQ(r.stars, 3);
    EXPECT_EQ(r.best_time, 0);
}

TEST_F(GameplayScene, CompletionSavesTheTimeFromStartAndShowsTheRecord) {
    world.prefs().set_int("UnlockedLevels", 5);
    ASSERT_NO_FATAL_FAILURE(load(2));
    world.step_seconds(20);  // the clock before START does not count
    start(Form::car_rebort);
    world.step_seconds(5.5);
    kill(GameManager::killed_heli);
    world.step_seconds(2);
    ASSERT_TRUE(active("Canvas/LevelCompletePanel"));
    EXPECT_EQ(world.prefs().get_int("BestTime2"), 5);
    const int32_t stars = world.prefs().get_int("Stars2");
    EXPECT_GE(stars, 2) << "well within the par";
    EXPECT_EQ(text("Canvas/LevelCompletePanel/Record").substr(0, 9), std::to_string(stars) + "/3 stars");
}
