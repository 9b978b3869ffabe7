// A level in play with the shipped configuration on the simulated networks: no banner is left over
// the play, however often the pause panel and the window's focus ask for one.
#include <gtest/gtest.h>

#include "ads/mediation/QuillonAdsMediation.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "platform/sdk/common/ad_sim.h"
#include "support/mediation.h"
#include "support/world.h"

namespace ads_game_test {
namespace {

class BannerOverPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::reset_mediation();
        world = std::make_unique<testing_support::World>();
        world->prefs().set_int("Level", 0);
        ASSERT_EQ(world->load_scene("gameplay_new"), "");
        world->step_seconds(1);
    }
    void TearDown() override {
        if (world) world->engine().app().focused = true;
        world.reset();
        testing_support::reset_mediation();
    }
    void click(std::string_view path) { world->click(path, 1); }
    void set_focus(bool focused) {
        world->engine().app().focused = focused;
        world->step_seconds(1);
    }
    size_t banners() {
        size_t n = 0;
        for (const auto& ad : world->engine().module<ad_sim::AdSim>().shown())
            n += ad.format == ad_sim::Format::banner;
        return n;
    }
    std::unique_ptr<testing_support::World> world;
};

TEST_F(BannerOverPlay, LeavingTheWindowWhilePausedLeavesNoBannerAfterResume) {
    EXPECT_EQ(banners(), 1u) << "the objective panel's banner";
    ASSERT_NO_FATAL_FAILURE(click("UICamera/MenuCanvas/PlayBtn"));
    EXPECT_EQ(banners(), 0u);
    ASSERT_NO_FATAL_FAILURE(click("HUD/PauseBtn"));
    EXPECT_EQ(banners(), 1u);
    // The window loses its focus while the pause panel is up: the pause runs again.
    set_focus(false);
    set_focus(true);
    EXPECT_LE(banners(), 1u);
    ASSERT_NO_FATAL_FAILURE(click("UICamera/MenuCanvas/PausePanel/Resume"));
    EXPECT_EQ(banners(), 0u) << "a banner over the level in play";
}

TEST_F(BannerOverPlay, LeavingTheWindowWhilePausedAsksForNoSecondInterstitial) {
    ASSERT_NO_FATAL_FAILURE(click("UICamera/MenuCanvas/PlayBtn"));
    auto requests = [] { return Quillon::QuillonAdsMediation::Instance()->ScreenStats(1).requests; };
    const auto before = requests();
    ASSERT_NO_FATAL_FAILURE(click("HUD/PauseBtn"));
    EXPECT_EQ(requests(), before + 1) << "the pause asks once";
    // Away and back twice with the pause panel up: the panel stays, nothing asks again.
    for (int i = 0; i < 2; ++i) {
        set_focus(false);
        set_focus(true);
    }
    EXPECT_EQ(requests(), before + 1);
    EXPECT_TRUE(world->find("UICamera/MenuCanvas/PausePanel")->active_in_hierarchy());
}

}  // namespace
}  // namespace ads_game_test
