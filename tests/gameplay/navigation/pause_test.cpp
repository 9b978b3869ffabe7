// Pause and resume on the gameplay scene: the time scale, the menu camera, the effect sounds, the
// gameplay screens' ads, and which humanoid pausing hides.
#include <cctype>
#include <string>
#include <vector>

#include "ads/mediation/QuillonAdsMediation.h"
#include "gameplay/GameManager_1.h"
#include "navigation_scene.h"

namespace navigation_test {
namespace {

using Switch = void (GamePlayManager::*)();
using Journal = std::vector<std::string>;

// Tiny but not zero, so scaled time still creeps: 3 seconds of pause move the level clock by
// 0.000003 s, far below the 0.001 the test allows.
constexpr float kPaused = 0.000001f;

float time_scale(testing_support::World& w) {
    return w.engine().clock().scale;
}

TEST_F(NavigationScene, PauseFreezesThePlayAndResumeBringsItBack) {
    ASSERT_NO_FATAL_FAILURE(enter_gameplay(0));
    ASSERT_NO_FATAL_FAILURE(start());
    world->step_seconds(0.5);
    ASSERT_FALSE(active("UICamera"));
    ASSERT_FLOAT_EQ(effect_volume(), 1.0f);
    // Drops whatever loading and starting the level asked for, so the journal below holds the
    // requests of the pause alone.
    ad_journal().clear();

    ASSERT_NO_FATAL_FAILURE(click("HUD/PauseBtn"));
    EXPECT_FLOAT_EQ(time_scale(*world), kPaused);
    EXPECT_TRUE(active("UICamera"));
    EXPECT_TRUE(active("UICamera/MenuCanvas/PausePanel"));
    EXPECT_FALSE(GameManager_1::is_player_sound);
    // Comparing the whole journal checks the order and the absence of extra requests too: the
    // banner of screen 0 first, then the interstitial of screen 1.
    EXPECT_EQ(ad_journal(), (Journal{"ShowBanner 0", "ShowInterstitial 1"}));

    const float clock = gm().time;
    world->step_seconds(3);
    EXPECT_NEAR(gm().time, clock, 1e-3f) << "the level clock stands still";
    // The sound flag changes with the click, while the volume of the source is read after frames
    // have run.
    EXPECT_FLOAT_EQ(effect_volume(), 0.0f);
    EXPECT_TRUE(active("Car/Body")) << "the form stays out behind the panel";

    ASSERT_NO_FATAL_FAILURE(click("UICamera/MenuCanvas/PausePanel/Resume"));
    EXPECT_FLOAT_EQ(time_scale(*world), 1.0f);
    EXPECT_FALSE(active("UICamera"));
    EXPECT_TRUE(GameManager_1::is_player_sound);
    // Resuming adds a single entry, the hidden banner, and must not show a second interstitial.
    EXPECT_EQ(ad_journal(), (Journal{"ShowBanner 0", "ShowInterstitial 1", "HideBanner"}));

    world->step_seconds(1);
    // Measured from the clock value taken during the pause, so one second of play must add one
    // second, with nothing caught up for the three that were paused.
    EXPECT_NEAR(gm().time - clock, 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(effect_volume(), 1.0f);
}

TEST_F(NavigationScene, ACompletionDueDuringThePauseWaitsForTheResume) {
    ASSERT_NO_FATAL_FAILURE(enter_gameplay(0));
    ASSERT_NO_FATAL_FAILURE(start());
    // The quota dies before the pause, so the completion is already pending when time slows down.
    ASSERT_NO_FATAL_FAILURE(kill_quota());
    ASSERT_NO_FATAL_FAILURE(click("HUD/PauseBtn"));

    // Ten seconds at the paused scale are only 0.00001 s of game time, so a delay that runs on
    // scaled time can't elapse.
    world->step_seconds(10);
    EXPECT_FALSE(active("UICamera/MenuCanvas/LevelCompletePanel"));
    EXPECT_EQ(world->prefs().get_int("TotalEarnings"), 0) << "nothing is paid while paused";

    ASSERT_NO_FATAL_FAILURE(click("UICamera/MenuCanvas/PausePanel/Resume"));
    world->step_seconds(2);
    EXPECT_TRUE(active("UICamera/MenuCanvas/LevelCompletePanel"));
    // Exactly 150, so the pay is given once and the wait doesn't double it.
    EXPECT_EQ(world->prefs().get_int("TotalEarnings"), 150);
}

TEST_F(NavigationScene, WithoutAMediationTheAdHooksDoNothingAndPausingStillWorks) {
    ASSERT_NO_FATAL_FAILURE(enter_gameplay(0));
    world->engine().destroy(at("QuillonAdsMediation"));
    // Gives the destruction a frame to take effect; the check that follows makes sure no instance
    // is left before the hooks are called.
    world->step();
    ASSERT_EQ(Quillon::QuillonAdsMediation::Instance(), nullptr);
    ad_journal().clear();
    // Cleared so that the search for errors at the end covers only what happens without the
    // mediation.
    world->log().clear();

    ASSERT_NO_FATAL_FAILURE(start());
    gm().show_banner();
    gm().hide_banner();
    gm().show_intertial();
    ASSERT_NO_FATAL_FAILURE(click("HUD/PauseBtn"));
    EXPECT_FLOAT_EQ(time_scale(*world), kPaused);
    EXPECT_TRUE(active("UICamera/MenuCanvas/PausePanel"));
    EXPECT_FALSE(GameManager_1::is_player_sound);
    ASSERT_NO_FATAL_FAILURE(click("UICamera/MenuCanvas/PausePanel/Resume"));
    EXPECT_FLOAT_EQ(time_scale(*world), 1.0f);
    ASSERT_NO_FATAL_FAILURE(kill_quota());
    world->step_seconds(2);
    EXPECT_TRUE(active("UICamera/MenuCanvas/LevelCompletePanel"));

    EXPECT_TRUE(ad_journal().empty());
    // Only errors fail the test; a warning about the absent mediation would be accepted.
    for (const auto& e : world->log().entries) EXPECT_NE(e.severity, engine::Severity::error) << e.text;
}

// Which form is out when the player pauses, reached from the car the levels start in.
struct FormCase {
    const char* name;
    std::vector<Switch> switches;
    bool humanoid_out;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

class PauseWithForm : public NavigationScene, public ::testing::WithParamInterface<FormCase> {};

// Pausing hides the humanoid by shrinking it to zero, and resuming must undo that only if it was
// out before. Restoring it without looking would put a humanoid beside the car or the flying form.
TEST_P(PauseWithForm, OnlyAHumanoidThatIsOutIsHiddenAndShownAgain) {
    const FormCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(enter_gameplay(0));
    ASSERT_NO_FATAL_FAILURE(start());
    for (Switch s : c.switches) ASSERT_NO_FATAL_FAILURE(switch_form(s));
    const char* const humanoid[] = {"Humanoid", "HumanoidBody", "HumanoidCamera"};
    const engine::Vec3 out{1, 1, 1}, hidden{0, 0, 0};
    // Confirms that the switches led to the intended form; otherwise the checks after the pause
    // would prove nothing.
    for (const char* part : humanoid) ASSERT_EQ(scale(part), c.humanoid_out ? out : hidden) << part;
    // Remembered before the pause, so that resuming is compared with what was really out and not
    // with a fixed expectation for each form.
    const bool car_out = active("Car/Body"), drone_out = active("Drone/Body");

    ASSERT_NO_FATAL_FAILURE(click("HUD/PauseBtn"));
    world->step();
    for (const char* part : humanoid) EXPECT_EQ(scale(part), hidden) << part << " while paused";

    ASSERT_NO_FATAL_FAILURE(click("UICamera/MenuCanvas/PausePanel/Resume"));
    world->step();
    for (const char* part : humanoid)
        EXPECT_EQ(scale(part), c.humanoid_out ? out : hidden) << part << " after resuming";
    // The scale alone isn't enough for the camera: it must also be active only while the humanoid
    // is the form in play.
    EXPECT_EQ(active("HumanoidCamera"), c.humanoid_out);
    EXPECT_EQ(active("Car/Body"), car_out);
    EXPECT_EQ(active("Drone/Body"), drone_out);
}

// The cases differ in history as well as in form: a humanoid never out, out now, left for the car,
// left for flying, and taken up again from flying. A flag left over from an earlier form would
// show in the later ones.
INSTANTIATE_TEST_SUITE_P(
    Forms, PauseWithForm,
    ::testing::Values(
        FormCase{"car, never a humanoid", {}, false},
        FormCase{"humanoid", {&GamePlayManager::back_kelto_car_to_humaid}, true},
        FormCase{"car after a humanoid",
                 {&GamePlayManager::back_kelto_car_to_humaid, &GamePlayManager::humnaid_to_kelto_car},
                 false},
        FormCase{"flying after a humanoid",
                 {&GamePlayManager::back_kelto_car_to_humaid, &GamePlayManager::humnaid_to_dron},
                 false},
        FormCase{"humanoid straight from flying",
                 {&GamePlayManager::back_kelto_car_to_humaid, &GamePlayManager::humnaid_to_dron,
                  &GamePlayManager::back_dron_to_humain},
                 true}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "car, never a humanoid"
        // becomes "car__never_a_humanoid". Names must still differ after this. The cast is needed
        // because isalnum is undefined for negative char values.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace
}  // namespace navigation_test
