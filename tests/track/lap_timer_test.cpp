// Lap timing: passing the first gate starts the clock, passing the last one stops it and keeps the
// best lap; frames of a quarter second make the sums exact.
#include <gtest/gtest.h>

#include "track_rig.h"

using namespace engine;

namespace {

class LapTimerTest : public track_test::TrackTest {
  protected:
    LapTimerTest() : TrackTest(quarter_second_frames()) {}
    static testing_support::WorldOptions quarter_second_frames() {
        testing_support::WorldOptions o;
        o.frame_time = 0.25;
        return o;
    }
    void SetUp() override {
        build(3);
        TrackManager::onTrackManagerFinished.add([this] { ++finished; });
    }
    // One lap from code: the first gate, `seconds` of frames, then the other two.
    void lap(float seconds) {
        track->PassedThroughThisPoint(&gates[0].root->transform());
        world.step(static_cast<int>(seconds / 0.25f));
        track->PassedThroughThisPoint(&gates[1].root->transform());
        track->PassedThroughThisPoint(&gates[2].root->transform());
    }
    int finished = 0;
};

}  // namespace

TEST_F(LapTimerTest, TheBestLapIsKeptAndOnlyAFasterLapReplacesIt) {
    EXPECT_FLOAT_EQ(track->bestLapTime, 999);
    lap(42.5f);
    EXPECT_FLOAT_EQ(track->bestLapTime, 42.5f);
    EXPECT_EQ(best_text->text, "42.50 sec");

    struct Case {
        const char* what;
        float seconds;
        float best;
        bool shown;  // the best-lap text is rewritten
    };
    const Case cases[] = {
        {"a slower lap", 50, 42.5f, false},
        {"an equal lap", 42.5f, 42.5f, false},
        {"a faster lap", 30.25f, 30.25f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        best_text->text = "as before";
        lap(c.seconds);
        EXPECT_FLOAT_EQ(track->lapTime, c.seconds);
        EXPECT_FLOAT_EQ(track->bestLapTime, c.best);
        EXPECT_EQ(best_text->text, c.shown ? "30.25 sec" : "as before");
    }
    EXPECT_EQ(finished, 4);
}

TEST_F(LapTimerTest, TheLapTextCountsUpFromTheFirstGateAndStopsAtTheLast) {
    EXPECT_EQ(lap_text->text, "--");
    track->PassedThroughThisPoint(&gates[0].root->transform());
    world.step(4);
    EXPECT_EQ(lap_text->text, "1.00 sec");
    EXPECT_EQ(best_text->text, "--") << "the scene's text until a lap is finished";
    world.step(37);
    EXPECT_EQ(lap_text->text, "10.25 sec");
    track->PassedThroughThisPoint(&gates[1].root->transform());
    world.step(2);
    track->PassedThroughThisPoint(&gates[2].root->transform());
    EXPECT_EQ(finished, 1);
    // From the last gate back to the first is not timed.
    world.step(20);
    EXPECT_FLOAT_EQ(track->lapTime, 10.75f);
    EXPECT_EQ(lap_text->text, "10.75 sec");
}

TEST_F(LapTimerTest, TheClockRunsOnScaledTime) {
    Time::set_scale(0.5f);
    lap(42.5f);
    EXPECT_FLOAT_EQ(track->lapTime, 21.25f);
    Time::set_scale(0.000001f);  // paused: the clock all but stops
    lap(42.5f);
    EXPECT_NEAR(track->lapTime, 42.5e-6f, 1e-9f);
    EXPECT_EQ(best_text->text, "0.00 sec");
}

TEST_F(LapTimerTest, AFinishedLapIsHeardByEverySubscriberUntilItLeaves) {
    int other = 0;
    const auto id = TrackManager::onTrackManagerFinished.add([&] { ++other; });
    lap(1);
    TrackManager::onTrackManagerFinished.remove(id);
    lap(1);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(other, 1);
}
