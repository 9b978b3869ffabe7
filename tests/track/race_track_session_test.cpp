// The race track from the menu: its rewards are paid once per medal, its best lap is kept across
// visits, and Escape goes back to the menu.
#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "engine/ui/ui.h"
#include "gameplay/GameManager_1.h"
#include "support/world.h"
#include "track/RaceTrackSession.h"
#include "track/TrackManager.h"

namespace {

class RaceTrackVisit : public ::testing::Test {
  protected:
    void SetUp() override { visit(); }
    void TearDown() override { TrackManager::onTrackManagerFinished.clear(); }
    void visit() {
        ASSERT_EQ(world.load_scene("RaceTrack"), "");
        world.step();
        track = world.find("TrackManager")->get_component<TrackManager>();
        ASSERT_NE(track, nullptr);
    }
    // Every gate in turn, the first to the last `seconds` apart, as the gates report a flyer.
    void lap(double seconds) {
        const size_t n = track->waypointArray.size();
        ASSERT_GE(n, 2u);
        for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(track->live_gate(), static_cast<int32_t>(i));
            track->PassedThroughThisPoint(track->waypointArray[i].get());
            world.step();
            if (i + 1 < n) world.step_seconds(seconds / static_cast<double>(n - 1) - 1.0 / 60);
        }
    }
    int32_t coins() { return world.prefs().get_int("TotalEarnings"); }
    std::string text(const char* path) { return world.find(path)->get_component<engine::Text>()->text; }

    testing_support::World world;
    TrackManager* track = nullptr;
};

TEST_F(RaceTrackVisit, EachMedalPaysOnceAndTheBestLapIsKept) {
    world.prefs().set_int("TotalEarnings", 1000);
    const struct {
        double seconds;
        int32_t paid;  // coins this lap
        int32_t medal;
        float best;
    } laps[] = {
        {40, 100, 1, 40},  // the first finished lap
        {45, 0, 1, 40},    // slower: nothing
        {38, 0, 1, 38},    // a better lap but no new medal
        {25, 150, 2, 25},  // silver
        {27, 0, 2, 25},    // silver again
        {20, 250, 3, 20},  // gold
        {15, 0, 3, 15},    // every medal is paid
    };
    int32_t balance = 1000;
    for (const auto& l : laps) {
        SCOPED_TRACE(l.seconds);
        ASSERT_NO_FATAL_FAILURE(lap(l.seconds));
        balance += l.paid;
        EXPECT_EQ(coins(), balance);
        EXPECT_EQ(world.prefs().get_int(RaceTrackSession::kMedalKey), l.medal);
        EXPECT_NEAR(world.prefs().get_float(RaceTrackSession::kBestLapKey), l.best, 0.05);
    }
    EXPECT_EQ(balance, 1500);
    EXPECT_NE(text("Canvas/Track Message").find("Lap 15."), std::string::npos)
        << text("Canvas/Track Message");
}

TEST_F(RaceTrackVisit, AFirstLapFastEnoughForGoldPaysEveryMedalAtOnce) {
    ASSERT_NO_FATAL_FAILURE(lap(18));
    EXPECT_EQ(coins(), 500);
    EXPECT_EQ(world.prefs().get_int(RaceTrackSession::kMedalKey), 3);
    EXPECT_EQ(text("Canvas/Track Message").rfind("Gold lap, 18.", 0), 0u) << text("Canvas/Track Message");
}

TEST_F(RaceTrackVisit, TheNextVisitShowsTheBestLapAndASlowerLapKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(lap(33));
    const float best = world.prefs().get_float(RaceTrackSession::kBestLapKey);
    ASSERT_NEAR(best, 33, 0.05);
    ASSERT_NO_FATAL_FAILURE(visit());
    EXPECT_FLOAT_EQ(track->bestLapTime, best);
    EXPECT_EQ(text("Canvas/Best Lap"), fmt::format("{:.2f} sec", best));
    ASSERT_NO_FATAL_FAILURE(lap(36));
    EXPECT_FLOAT_EQ(world.prefs().get_float(RaceTrackSession::kBestLapKey), best);
    EXPECT_EQ(text("Canvas/Best Lap"), fmt::format("{:.2f} sec", best));
    EXPECT_EQ(coins(), 100) << "the finished lap was paid on the first visit only";
}

TEST_F(RaceTrackVisit, EscapeGoesBackToTheMenusMainPanel) {
    GameManager_1::is_level = true;  // a level was completed before the visit
    auto& input = world.engine().module<engine::InputSystem>();
    input.key_event("escape", true);
    world.step();
    input.key_event("escape", false);
    world.step(3);
    EXPECT_EQ(world.engine().active_scene().name, "MainMenu");
    ASSERT_NE(world.find("Canvas/MainPanel"), nullptr);
    EXPECT_TRUE(world.find("Canvas/MainPanel")->active_in_hierarchy()) << "not the level selection";
    GameManager_1::is_level = false;
}

}  // namespace
