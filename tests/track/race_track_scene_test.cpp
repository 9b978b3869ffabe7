// The playable race track: it loads clean, its on-screen controls reach the flyer, and a lap flown
// through its gates shows on the lap texts.
#include <gtest/gtest.h>

#include "controls/CustomInputs.h"
#include "engine/input/input.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/ui_system.h"
#include "platform/controllers/flyer_controller.h"
#include "support/world.h"
#include "track/TrackManager.h"

using namespace engine;

namespace {

// Loads the real scene anew for each test. The pointer state and the finish event are static and
// outlive the world, so SetUp and TearDown reset them by hand.
class RaceTrackScene : public ::testing::Test {
  protected:
    void SetUp() override {
        // Released before the scene loads, so that a press left by another test cannot hold a
        // button down in the first frame.
        Input::set_pointer({0, 0}, false);
        // A failed ASSERT leaves SetUp at once and gtest then skips the test body, so the pointers
        // that are still null go unused.
        ASSERT_EQ(world.load_scene("RaceTrack"), "");
        world.step();
        track = world.find("TrackManager")->get_component<TrackManager>();
        zindle = world.find("Zindle");
        flyer = zindle->get_component<platform::FlyerController>();
    }
    void TearDown() override {
        Input::set_pointer({0, 0}, false);
        // Subscribers added by a test capture its locals by reference; left in the static event,
        // they would dangle in the next test.
        TrackManager::onTrackManagerFinished.clear();
    }
    // Middle of a control in screen coordinates, worked out from the current screen size. The path
    // must name an object that has a UIRect, since nothing is checked for null.
    Vec2 centre_of(const char* path) {
        const auto r = world.find(path)->get_component<UIRect>()->screen_rect(
            world.engine().module<UiSystem>().screen_size);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    testing_support::World world;
    TrackManager* track = nullptr;
    SceneObject* zindle = nullptr;
    platform::FlyerController* flyer = nullptr;
};

}  // namespace

TEST_F(RaceTrackScene, LoadsWithoutComplaintsAndStartsOnTheFirstGate) {
    world.step(60);
    // Anything logged above plain message severity since the world was built fails the test,
    // loading included.
    for (const LogEntry& e : world.log().entries)
        EXPECT_TRUE(e.severity == Severity::message) << severity_name(e.severity) << ": " << e.text;
    ASSERT_GE(track->waypointArray.size(), 5u);
    EXPECT_EQ(track->live_gate(), 0);
    EXPECT_TRUE(flyer->use_custom_input);
    // The path line runs through three anchors a gate.
    EXPECT_EQ(world.find("Path Line")->get_component<LineRenderer>()->positions.size(),
              3 * track->waypointArray.size());
}

TEST_F(RaceTrackScene, HoldButtonsFeedTheFlyerUntilReleased) {
    struct Case {
        const char* button;
        // A pointer to member, so one loop can read a different input field of the flyer for each
        // button.
        float platform::FlyerController::*feed;
    };
    const Case cases[] = {
        {"Canvas/Up", &platform::FlyerController::upward},
        {"Canvas/Down", &platform::FlyerController::downward},
        {"Canvas/Left", &platform::FlyerController::rotate_left},
        {"Canvas/Right", &platform::FlyerController::rotate_right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Input::set_pointer(centre_of(c.button), true);
        world.step();
        EXPECT_EQ(flyer->*c.feed, 1);
        // The pointer lets go while still over the button, so it is the release and not a move
        // away that must bring the feed back to 0.
        Input::set_pointer(centre_of(c.button), false);
        world.step();
        EXPECT_EQ(flyer->*c.feed, 0);
    }
}

TEST_F(RaceTrackScene, ALapFlownThroughEveryGateShowsTheBestLap) {
    int laps = 0;
    TrackManager::onTrackManagerFinished.add([&] { ++laps; });
    const size_t n = track->waypointArray.size();
    for (size_t i = 0; i < n; ++i) {
        // Checked before every gate, so the test stops at the first one that failed to hand over,
        // or handed over more than one step.
        ASSERT_EQ(track->live_gate(), static_cast<int32_t>(i));
        // The flyer is placed right in the gate instead of steered there, which keeps the lap
        // independent of flight handling.
        zindle->transform().set_position(track->waypointArray[i]->position());
        world.step(3);
        // Taken out of the gate for 30 frames before the next one, which also puts measurable time
        // on the lap clock.
        zindle->transform().set_position({0, 20, 0});
        world.step(30);
    }
    EXPECT_EQ(laps, 1);
    EXPECT_EQ(track->live_gate(), 0);
    // A fresh TrackManager holds 999 as its best lap, so anything lower shows that this lap was
    // stored.
    EXPECT_LT(track->bestLapTime, 999);
    // lapTime can stand in for the best lap because only one lap was flown, and the clock stopped
    // at the last gate, before the final 30 frames.
    EXPECT_EQ(world.find("Canvas/Best Lap")->get_component<Text>()->text,
              fmt::format("{:.2f} sec", track->lapTime));
}
