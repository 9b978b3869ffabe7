// Shown ads in a windowed game: only its own corner button closes an interstitial (a tap meant for the
// game does not), a rewarded video's button skips it during its countdown and closes it after, a banner
// takes its clicks, and none of those clicks reaches the game's UI underneath. The drawing itself is checked
// only where a display is available.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/window.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "platform/sdk/audience_network/audience_network.h"
#include "platform/sdk/common/ad_sim.h"
#include "platform/sdk/orbel/orbel.h"
#include "support/virtual_display.h"
#include "support/world.h"

using ad_sim::AdSim;
using engine::Input;
using engine::Vec2;
namespace an = audience_network_sdk;

namespace {

class WindowedAdsTest : public ::testing::Test {
  protected:
    WindowedAdsTest() {
        engine::EngineConfig config;
        config.headless = false;  // no window is opened: the pointer comes from the test
        config.assets_dir = ROBOT_GAME_SOURCE_ASSETS;
        engine_ = std::make_unique<engine::Engine>(config);
        sim = &engine_->module<AdSim>();

        // A full-screen button under everything, counting the clicks that get through.
        auto& canvas = engine_->create_object("Canvas");
        canvas.add_component<engine::Canvas>();
        auto& back = engine_->create_object("Back", &canvas);
        back.add_component<engine::UIRect>().size = {1920, 1080};
        back.add_component<engine::Button>().on_click.add_listener([this] { ++game_clicks; });
    }

    // Advances the engine by one single step of the given length, so step(5) is one long frame and
    // not five seconds of short ones.
    void step(double seconds = 1.0 / 60.0) { engine_->step(seconds); }
    // A click at `p` (pixels, origin bottom-left).
    void click(Vec2 p) {
        // Press and release get a frame each so the input sees both states. The third frame gives
        // ad callbacks time to arrive before the caller checks them.
        Input::set_pointer(p, true);
        step();
        Input::set_pointer(p, false);
        step();
        step();
    }
    // Loads, waits long enough for the automatic answer, shows, and returns the ad for the caller
    // to hold. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<an::InterstitialAd> shown_interstitial() {
        auto ad = std::make_shared<an::InterstitialAd>("inter");
        ad->InterstitialAdDidClose += [this] { events += "close "; };
        ad->LoadAd();
        step(0.25);
        step();
        EXPECT_TRUE(ad->Show());
        step();
        return ad;
    }

    // The middle of the shown ad's corner button, in the pointer's pixels (origin bottom-left).
    Vec2 on_button() const {
        const auto b = sim->corner_button();
        return {static_cast<float>(b.x + b.width / 2),
                static_cast<float>(sim->screen_size().y - (b.y + b.height / 2))};
    }

    std::unique_ptr<engine::Engine> engine_;
    // Borrowed from the engine above and usable only as long as it lives. It is a pointer because
    // the engine is built in the constructor's body.
    AdSim* sim = nullptr;
    int game_clicks = 0;
    std::string events;
};

TEST_F(WindowedAdsTest, OnlyItsCloseButtonClosesAnInterstitialAndNoClickReachesTheGame) {
    click({300, 300});
    EXPECT_EQ(game_clicks, 1);

    auto ad = shown_interstitial();
    // No auto-close in the window: the ad waits for the player.
    step(5);
    step();
    EXPECT_EQ(sim->shown().size(), 1u);
    // Where FIRE would be, and a press that starts on the button but ends elsewhere: still open.
    click({1800, 150});
    Input::set_pointer(on_button(), true);
    step();
    Input::set_pointer({300, 300}, false);
    step();
    EXPECT_EQ(events, "");
    EXPECT_EQ(sim->shown().size(), 1u);
    click(on_button());
    EXPECT_EQ(events, "close ");
    EXPECT_TRUE(sim->shown().empty());
    EXPECT_EQ(game_clicks, 1);

    click({300, 300});
    EXPECT_EQ(game_clicks, 2);
}

// Every finger is a pointer of its own: one that held the game's FIRE before the ad showed never closes
// it, wherever it lifts, and another finger's tap on the button closes it while a third rests on the ad.
TEST_F(WindowedAdsTest, AFingerFromBeforeTheAdNeverClosesItAndAnotherFingersTapDoes) {
    auto& in = engine_->module<engine::InputSystem>();
    in.touch(1, {1800, 150}, true);  // holding FIRE
    step();
    auto ad = shown_interstitial();
    in.touch(1, on_button(), true);
    step();
    in.touch(1, on_button(), false);
    step();
    EXPECT_EQ(events, "");
    EXPECT_EQ(sim->shown().size(), 1u);

    in.touch(3, {900, 500}, true);  // resting on the ad
    step();
    in.touch(2, on_button(), true);
    step();
    in.touch(2, on_button(), false);
    step();
    EXPECT_EQ(events, "close ");
    in.touch(3, {900, 500}, false);
    step();
    EXPECT_EQ(game_clicks, 0) << "no finger reached the game's button through the ad";
}

TEST_F(WindowedAdsTest, ARewardedVideoClosesAfterItsCountdownOrOnSkip) {
    sim->settings().rewarded_countdown = 5;

    for (const bool skipped : {false, true}) {
        auto ad = std::make_shared<an::RewardedVideoAd>("rewarded");
        std::string seen;
        ad->RewardedVideoAdDidSucceed += [&] { seen += "succeed "; };
        ad->RewardedVideoAdDidClose += [&] { seen += "close "; };
        ad->LoadAd();
        step(0.25);
        step();
        ASSERT_TRUE(ad->Show());
        step();
        // Before the countdown, a click on the video does nothing.
        click({300, 300});
        EXPECT_EQ(seen, "");
        if (skipped) {
            click(on_button());
            EXPECT_EQ(seen, "close ");
        } else {
            step(5);
            click({300, 300});  // earned, but the video ends by its button
            EXPECT_EQ(seen, "");
            click(on_button());
            EXPECT_EQ(seen, "succeed close ");
        }
        EXPECT_TRUE(sim->shown().empty());
    }
    EXPECT_EQ(game_clicks, 0);
}

TEST_F(WindowedAdsTest, ABannerTakesOnlyTheClicksOnItsStrip) {
    orbel_sdk::OrbelAds::Initialize("game");
    auto load = std::make_shared<orbel_sdk::BannerLoadOptions>();
    auto display = std::make_shared<orbel_sdk::BannerDisplayOptions>();
    int banner_clicks = 0;
    display->ClickedCallback += [&] { ++banner_clicks; };
    // Shows the banner from inside its own load callback, so no further call is needed once the
    // load is answered.
    load->LoadedCallback += [&] { orbel_sdk::OrbelAds::Banner::Show("banner", display); };
    orbel_sdk::OrbelAds::Banner::SetPosition(orbel_sdk::BannerPosition::BottomCenter);
    orbel_sdk::OrbelAds::Banner::Load("banner", load);
    step(0.25);
    step();
    ASSERT_EQ(sim->shown().size(), 1u);
    const auto strip = sim->shown()[0].rect;
    // The vertical middle of the strip, counted from the bottom. A strip 50 high along the lower
    // edge gives 25.
    const float bottom_y = static_cast<float>(sim->screen_size().y - (strip.y + strip.height / 2));

    click({static_cast<float>(strip.x + strip.width / 2), bottom_y});
    EXPECT_EQ(banner_clicks, 1);
    EXPECT_EQ(game_clicks, 0);
    // At the same height but 50 pixels left of the strip: the rest of that row still belongs to
    // the game.
    click({static_cast<float>(strip.x - 50), bottom_y});
    EXPECT_EQ(banner_clicks, 1);
    EXPECT_EQ(game_clicks, 1);
}

// Drawn frames, under a virtual display of its own.
TEST(WindowedAdsDrawing, AnInterstitialCoversTheFrameAndABannerIsAStrip) {
    testing_support::VirtualDisplay display;
    if (!display.failure().empty()) GTEST_SKIP() << "no virtual display: " << display.failure();
    engine::EngineConfig config;
    config.headless = false;
    config.assets_dir = ROBOT_GAME_SOURCE_ASSETS;
    engine::Engine engine(config);
    auto opened = engine::Window::open(engine, engine::WindowOptions{});
    if (!opened) GTEST_SKIP() << opened.message();
    auto window = std::move(*opened);
    AdSim& sim = engine.module<AdSim>();
    auto frame = [&](const std::string& shot = {}) {
        window->poll_events();
        engine.step(1.0 / 60.0);
        if (!shot.empty()) {
            EXPECT_TRUE(engine::save_screenshot(shot));
        }
        window->present();
    };
    testing_support::TempDir dir;
    auto pixels = [](const std::filesystem::path& file, int& w, int& h) {
        int n = 0;
        unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 3);
        std::vector<unsigned char> out;
        if (data) out.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
        stbi_image_free(data);
        return out;
    };
    auto lit = [](const std::vector<unsigned char>& px, int w, int x, int y) {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return px[i] + px[i + 1] + px[i + 2] > 60;
    };

    auto view = std::make_shared<an::AdView>("banner", an::AdSize::BANNER_HEIGHT_50);
    view->AdViewDidLoad += [&] { view->ShowAd(an::AdPosition::BOTTOM, 320, 0); };
    view->LoadAd();
    for (int i = 0; i < 20; ++i) frame();
    const auto banner_shot = dir.path() / "banner.png";
    frame(banner_shot.string());
    int w = 0, h = 0;
    auto px = pixels(banner_shot, w, h);
    ASSERT_FALSE(px.empty());
    EXPECT_TRUE(lit(px, w, 160, h - 25)) << "the banner strip";
    EXPECT_FALSE(lit(px, w, 600, h - 25)) << "beside the strip";

    auto ad = std::make_shared<an::InterstitialAd>("inter");
    ad->InterstitialAdDidLoad += [&] { ad->Show(); };
    ad->LoadAd();
    for (int i = 0; i < 20; ++i) frame();
    ASSERT_EQ(sim.shown().size(), 2u);
    const auto shot = dir.path() / "interstitial.png";
    frame(shot.string());
    px = pixels(shot, w, h);
    ASSERT_FALSE(px.empty());
    // The network's band across the middle of the screen.
    EXPECT_TRUE(lit(px, w, 20, h / 2));
    EXPECT_TRUE(lit(px, w, w - 20, h / 2));
}

}  // namespace
