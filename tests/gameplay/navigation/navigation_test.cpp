// Restart and home from the pause panel and both end panels, and which level a gameplay scene sets up
// for the saved "Level".
#include <cstdint>
#include <optional>
#include <string>

#include "combat/weapon/GunFire.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameManager_1.h"
#include "navigation_scene.h"

namespace navigation_test {
namespace {

using Journal = std::vector<std::string>;

// A panel whose restart and home buttons are pressed, and how play gets there.
struct PanelCase {
    // Doubles as the gtest case name through the name generator below, so it must stay unique and
    // hold only letters, digits or underscores.
    const char* name;
    const char* panel;
    // Called by play_to_panel() after half a second of play, so it finds a started level. It may
    // stop anywhere as long as the panel is up by then; play_to_panel() checks that itself.
    void (*reach)(NavigationScene&);
};
void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << c.name;
}

class FromPanel : public NavigationScene, public ::testing::WithParamInterface<PanelCase> {
  protected:
    // Level 1 is saved, so a restart that fell back to level 0 would show.
    void play_to_panel() {
        ASSERT_NO_FATAL_FAILURE(enter_gameplay(1));
        ASSERT_NO_FATAL_FAILURE(start());
        world->step_seconds(0.5);
        // The lambdas do not stop after a failed click inside them, they go on stepping. The
        // wrapper here is what ends the test on such a failure.
        ASSERT_NO_FATAL_FAILURE(GetParam().reach(*this));
        ASSERT_TRUE(active(panel()));
    }
    std::string panel() const { return std::string("UICamera/MenuCanvas/") + GetParam().panel; }
    std::string button(const char* name) const { return panel() + "/" + name; }
};

TEST_P(FromPanel, RestartSetsTheSameLevelUpAgainAtNormalSpeed) {
    ASSERT_NO_FATAL_FAILURE(play_to_panel());
    // Loading the scene again makes a new manager, while a reset in place would keep the old one.
    // Only the id tells the two apart, so it is kept from before the click.
    const uint64_t before = gm().instance_id();

    ASSERT_NO_FATAL_FAILURE(click(button("Restart")));
    // Read before the next step, so the click itself has to bring back the speed and the sound.
    // The new scene's start cannot do it in its place.
    EXPECT_FLOAT_EQ(world->engine().clock().scale, 1.0f);
    EXPECT_TRUE(GameManager_1::is_player_sound);
    world->step(2);  // the load at the end of the frame, then the new scene's start

    ASSERT_TRUE(GamePlayManager::GM);
    EXPECT_NE(gm().instance_id(), before) << "the scene was loaded again";
    EXPECT_EQ(world->engine().active_scene().name, "gameplay_new");
    EXPECT_EQ(gm().Level_Number, 1);
    // These counters are static and outlive the scene load. After the complete panel the quota has
    // just been killed, so a zero here means the count was really reset for the new attempt.
    EXPECT_EQ(GameManager::EnemyDied, 0);
    EXPECT_EQ(GameManager::Total_Level_Enemy, 5);
    // The level set up again waits behind its objective and play button, as on a first visit.
    // "Level 1" is looked for only after start() at the end.
    EXPECT_TRUE(active("UICamera/MenuCanvas/ObjectivePanel"));
    EXPECT_TRUE(active("UICamera/MenuCanvas/PlayBtn"));
    EXPECT_FALSE(active(panel()));

    // A difference is used because the new scene has already run some frames. A time scale left
    // over from the pause would move the level clock by almost nothing in this second, not by 1.
    const float clock = gm().time;
    world->step_seconds(1);
    EXPECT_NEAR(gm().time - clock, 1.0f, 0.05f);
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(active("Level 1"));
}

TEST_P(FromPanel, HomeHidesTheGameplayBannerBeforeTheMenuShowsItsOwn) {
    ASSERT_NO_FATAL_FAILURE(play_to_panel());
    // Starting the level and raising the panel may have journaled ads of their own. Clearing here
    // leaves just what the home button and the menu add.
    ad_journal().clear();

    ASSERT_NO_FATAL_FAILURE(click(button("Home")));
    EXPECT_FLOAT_EQ(world->engine().clock().scale, 1.0f);
    EXPECT_TRUE(GameManager_1::is_player_sound);
    // The load has not happened yet, so this entry comes from the click. Comparing the whole
    // journal again after the load proves the order: first the hide, then the menu's own show.
    EXPECT_EQ(ad_journal(), Journal{"HideBanner"});
    world->step(2);  // the load at the end of the frame, then the menu's start

    EXPECT_EQ(world->engine().active_scene().name, "MainMenu");
    EXPECT_EQ(ad_journal(), (Journal{"HideBanner", "ShowBanner 0"}));
    // The level clock belongs to the gameplay scene that was just left, so the engine's clock
    // measures the second here.
    const double menu_time = world->engine().clock().time;
    world->step_seconds(1);
    EXPECT_NEAR(world->engine().clock().time - menu_time, 1.0, 0.05) << "the menu runs at normal speed";
}

INSTANTIATE_TEST_SUITE_P(Panels, FromPanel,
                         ::testing::Values(PanelCase{"pause", "PausePanel",
                                                     [](NavigationScene& s) {
                                                         s.click("HUD/PauseBtn");
                                                         s.world->step_seconds(1);
                                                     }},
                                           PanelCase{"complete", "LevelCompletePanel",
                                                     [](NavigationScene& s) {
                                                         s.kill_quota();
                                                         // The complete panel follows the last kill with a
                                                         // delay in game time, so the case plays on before
                                                         // the panel is checked.
                                                         s.world->step_seconds(2);
                                                     }},
                                           PanelCase{"fail", "LevelFailPanel",
                                                     [](NavigationScene& s) {
                                                         // The car's health runs out, as enemy shots would
                                                         // leave it.
                                                         s.at("Car/Body").get_component<GunFire>()->health =
                                                             0;
                                                         // The fail panel also comes with a delay after the
                                                         // health reaches zero.
                                                         s.world->step_seconds(2.5);
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A saved "Level" and the level the scene sets up for it.
struct LevelCase {
    // Empty means the save holds no "Level" at all, which is different from a saved 0 although
    // both play level 0.
    std::optional<int32_t> saved;
    int32_t played;
    // True for a saved number outside 0 to 9. A missing save also falls to level 0, but silently.
    bool warned;
};
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "saved " << (c.saved ? std::to_string(*c.saved) : std::string("nothing"));
}

class SavedLevel : public NavigationScene, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(SavedLevel, AnUnknownLevelPlaysLevelZeroWithAWarning) {
    const LevelCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(enter_gameplay(c.saved));
    EXPECT_EQ(gm().Level_Number, c.played);
    // Compares two bools, so a warning that appears for a good level fails the test just as a
    // missing one does.
    EXPECT_EQ(world->log().contains("; level 0 is set up instead"), c.warned);
    // The lookups use the played level, never the saved one: a saved -1 or 2147483647 would index
    // far outside these arrays.
    EXPECT_EQ(gm().Obj_text->text, gm().Objective_Texts[static_cast<size_t>(c.played)]);
    EXPECT_EQ(GameManager::Total_Level_Enemy, gm().EV[static_cast<size_t>(c.played)].Total_Level_Enemy);

    ASSERT_NO_FATAL_FAILURE(start());
    // Checks that exactly one level is out. For a saved 10, "Level 0" must be active and levels 1
    // to 9 must not.
    for (int32_t level = 0; level < 10; ++level)
        EXPECT_EQ(active("Level " + std::to_string(level)), level == c.played) << "Level " << level;
    ASSERT_NO_FATAL_FAILURE(kill_quota());
    world->step_seconds(2);
    // The payout has to follow the fallback too: with 10 saved, the balance ends at the score of
    // level 0.
    EXPECT_EQ(world->prefs().get_int("TotalEarnings"), gm().Per_Level_Score[static_cast<size_t>(c.played)]);
}

// 0 and 9 are the ends of the valid range, -1 and 10 the first values past them, and 2147483647 is
// the largest int32_t, where adding one for a range check would overflow.
INSTANTIATE_TEST_SUITE_P(Levels, SavedLevel,
                         ::testing::Values(LevelCase{std::nullopt, 0, false}, LevelCase{0, 0, false},
                                           LevelCase{1, 1, false}, LevelCase{9, 9, false},
                                           LevelCase{10, 0, true}, LevelCase{-1, 0, true},
                                           LevelCase{2147483647, 0, true}));

}  // namespace
}  // namespace navigation_test
