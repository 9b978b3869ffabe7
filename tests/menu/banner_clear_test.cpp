// The shipped ad configuration on the simulated networks: wherever the game shows its banner (the menu's
// panels and the level's end and pause panels), the strip covers no button, since a press on the strip
// never reaches what lies under it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "gameplay/GamePlayManager.h"
#include "platform/sdk/common/ad_sim.h"
#include "support/mediation.h"
#include "support/world.h"

namespace menu_test {
namespace {

struct Screen {
    const char* name;
    engine::Vec2 size;
};
void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.name;
}

class BannerClear : public ::testing::TestWithParam<Screen> {
  protected:
    void SetUp() override {
        testing_support::reset_mediation();
        world = std::make_unique<testing_support::World>();
        world->engine().module<engine::UiSystem>().screen_size = GetParam().size;
    }
    void TearDown() override {
        world.reset();
        testing_support::reset_mediation();
    }
    void click(std::string_view path) { world->click(path, 1); }
    // The banner on screen now, in the overlay's pixels (origin top-left); fails when there is none.
    ad_sim::ScreenRect banner() {
        std::vector<ad_sim::ScreenRect> strips;
        for (const auto& ad : world->engine().module<ad_sim::AdSim>().shown())
            if (ad.format == ad_sim::Format::banner) strips.push_back(ad.rect);
        EXPECT_EQ(strips.size(), 1u) << "one banner on screen";
        return strips.empty() ? ad_sim::ScreenRect{} : strips.front();
    }
    // Every button on screen that the banner overlaps, by path.
    std::vector<std::string> covered() {
        const ad_sim::ScreenRect b = banner();
        const engine::Vec2 screen = GetParam().size;
        std::vector<std::string> out;
        world->engine().visit_objects([&](engine::SceneObject& o) {
            if (!o.active_in_hierarchy() || !o.get_component<engine::Button>()) return true;
            const auto* rect = o.get_component<engine::UIRect>();
            if (!rect) return true;
            const auto r = rect->screen_rect(screen);
            const double top = screen.y - (r.y + r.h);  // the overlay counts from the top
            const bool apart =
                r.x + r.w <= b.x || b.x + b.width <= r.x || top + r.h <= b.y || b.y + b.height <= top;
            // A button wholly off the screen is no one's to press.
            const bool on_screen = r.x < screen.x && r.x + r.w > 0 && top < screen.y && top + r.h > 0;
            if (!apart && on_screen) out.push_back(o.path());
            return true;
        });
        return out;
    }

    std::unique_ptr<testing_support::World> world;
};

TEST_P(BannerClear, TheMenuBannerCoversNoButtonOnAnyPanel) {
    ASSERT_EQ(world->load_scene("MainMenu"), "");
    world->step_seconds(1);
    EXPECT_EQ(covered(), std::vector<std::string>{}) << "main panel";
    ASSERT_NO_FATAL_FAILURE(click("Canvas/MainPanel/Garage"));
    EXPECT_EQ(covered(), std::vector<std::string>{}) << "garage";
    ASSERT_NO_FATAL_FAILURE(click("Canvas/StorePanel/Back"));
    ASSERT_NO_FATAL_FAILURE(click("Canvas/MainPanel/Settings"));
    EXPECT_EQ(covered(), std::vector<std::string>{}) << "settings";
    ASSERT_NO_FATAL_FAILURE(click("Canvas/SettingsPanel/Back"));
    ASSERT_NO_FATAL_FAILURE(click("Canvas/MainPanel/Play"));
    EXPECT_EQ(covered(), std::vector<std::string>{}) << "level selection";
}

TEST_P(BannerClear, TheLevelsBannerCoversNoButtonOfThePauseAndEndPanels) {
    const std::pair<const char*, std::function<void(GamePlayManager&)>> ends[] = {
        {"complete", [](GamePlayManager& gm) { gm.Level_Complete(); }},
        {"fail", [](GamePlayManager& gm) { gm.Level_Fail(); }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        world->prefs().set_int("Level", 0);
        ASSERT_EQ(world->load_scene("gameplay_new"), "");
        world->step_seconds(1);
        ASSERT_NO_FATAL_FAILURE(click("UICamera/MenuCanvas/PlayBtn"));
        ASSERT_NO_FATAL_FAILURE(click("HUD/PauseBtn"));
        EXPECT_EQ(covered(), std::vector<std::string>{}) << "pause panel";
        ASSERT_NO_FATAL_FAILURE(click("UICamera/MenuCanvas/PausePanel/Resume"));
        auto* gm = world->engine().find_object_of_type<GamePlayManager>();
        ASSERT_NE(gm, nullptr);
        end(*gm);
        world->step_seconds(3);
        EXPECT_EQ(covered(), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, BannerClear,
                         ::testing::Values(Screen{"Window", {1280, 720}}, Screen{"FullHd", {1920, 1080}},
                                           Screen{"WidePhone", {2400, 1080}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace menu_test
