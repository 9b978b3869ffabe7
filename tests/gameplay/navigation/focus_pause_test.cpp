// Switching away from the window: a level in play pauses the way its pause button does and stays
// paused on return; the menus and the end panels do not pause.
#include "gameplay/GameManager_1.h"
#include "navigation_scene.h"

namespace navigation_test {
namespace {

// Paused is a tiny scale, not zero; EXPECT_FLOAT_EQ allows only a difference relative to the
// values, so a scale of exactly 0 would fail.
constexpr float kPaused = 0.000001f;

class FocusLoss : public NavigationScene {
  protected:
    void TearDown() override {
        // Runs before the base class destroys the world, and only if SetUp got as far as creating
        // one.
        if (world) world->engine().app().focused = true;
        NavigationScene::TearDown();
    }
    void set_focus(bool focused) {
        world->engine().app().focused = focused;
        // Setting the flag is not enough; the frame after it lets the game react.
        world->step();
    }
    float time_scale() { return world->engine().clock().scale; }
};

TEST_F(FocusLoss, ALevelInPlayPausesAndStaysPausedWhenThePlayerComesBack) {
    ASSERT_NO_FATAL_FAILURE(enter_gameplay(0));
    ASSERT_NO_FATAL_FAILURE(start());
    world->step_seconds(0.5);
    set_focus(false);
    EXPECT_FLOAT_EQ(time_scale(), kPaused);
    EXPECT_TRUE(active("UICamera/MenuCanvas/PausePanel"));
    EXPECT_FALSE(GameManager_1::is_player_sound) << "the effects fall silent";
    world->step_seconds(1);
    set_focus(true);
    world->step_seconds(1);
    EXPECT_FLOAT_EQ(time_scale(), kPaused) << "only the player resumes";
    EXPECT_TRUE(active("UICamera/MenuCanvas/PausePanel"));

    // No frame runs between the click and the check: resuming restores the scale at once.
    ASSERT_NO_FATAL_FAILURE(click("UICamera/MenuCanvas/PausePanel/Resume"));
    EXPECT_FLOAT_EQ(time_scale(), 1.0f);
    // A second switch away pauses again.
    set_focus(false);
    EXPECT_FLOAT_EQ(time_scale(), kPaused);
}

// Both ends of a level are covered: before START nothing is in play, and after the quota dies two
// seconds bring up the complete panel, which the pause panel must not join.
TEST_F(FocusLoss, BeforeStartAndOnAnEndPanelNothingPauses) {
    ASSERT_NO_FATAL_FAILURE(enter_gameplay(0));
    set_focus(false);
    EXPECT_FLOAT_EQ(time_scale(), 1.0f) << "the objective before START";
    set_focus(true);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(kill_quota());
    world->step_seconds(2);
    ASSERT_TRUE(active("UICamera/MenuCanvas/LevelCompletePanel"));
    set_focus(false);
    EXPECT_FLOAT_EQ(time_scale(), 1.0f);
    EXPECT_FALSE(active("UICamera/MenuCanvas/PausePanel"));
}

TEST_F(FocusLoss, TheMenuDoesNotPause) {
    ASSERT_EQ(world->load_scene("MainMenu"), "");
    world->step();
    set_focus(false);
    world->step_seconds(0.5);
    EXPECT_FLOAT_EQ(time_scale(), 1.0f);
}

}  // namespace
}  // namespace navigation_test
