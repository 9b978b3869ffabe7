// The simulated AdMob SDK: interstitial readiness and close, rewards watched or skipped, banner views
// at their positions with their events, native ads with their assets and registrations.
#include "platform/sdk/admob/admob.h"

#include <gtest/gtest.h>
#include <functional>

#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "platform/sdk/common/ad_sim.h"
#include "support/world.h"

using ad_sim::AdSim;
using ad_sim::Format;
using ad_sim::Network;
using testing_support::World;
using namespace admob_sdk;

namespace {

// Plays the game's side of the simulated AdMob SDK and checks the events and the screen state that
// come back. Automatic answers are off, so a load waits in the pending list until a test completes
// or fails it, and its events reach the listeners on the next world step. Loaded banners go on
// screen by themselves, full-screen ads need Show, and a native ad counts its impression once its
// assets are registered. Control calls then click, reward, skip, fail or close what is shown.
// Destroying or hiding a banner changes the shown list at once, without a step.
class AdmobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim.set_auto(false);
        // Fixes the screen size that the full-screen and banner rectangles below are worked out
        // from.
        world.engine().module<engine::UiSystem>().screen_size = {1080, 1920};
    }
    // Answers the only pending load and runs the callbacks.
    void complete_one() {
        // A failed ASSERT leaves this helper only; the calling test carries on, and its own checks
        // follow.
        ASSERT_EQ(sim.pending().size(), 1u);
        sim.complete(sim.pending()[0]);
        world.step();
    }
    static AdRequest request() { return AdRequest::Builder().Build(); }

    World world;
    // Depends on world being built first, so keep it below that member.
    AdSim& sim = world.engine().module<AdSim>();
    std::string events;
};

// Initialize must not call back before it returns, and it accepts a null callback. Both calls are
// counted in the SDK state.
TEST_F(AdmobTest, InitializeAnswersFromTheQueue) {
    int calls = 0;
    // Adds 100 for a status that is not initialized, so a total of 1 proves one callback with a
    // good status.
    MobileAds::Initialize([&](const InitializationStatus& s) { calls += s.initialized ? 1 : 100; });
    MobileAds::Initialize(nullptr);
    EXPECT_EQ(calls, 0);
    world.step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sim.sdk_state().admob_initialize_calls, 2);
}

// Follows one interstitial from load to close. Opening and closed are separate steps in the
// string, and the extras given to the request can be read back from the pending load.
TEST_F(AdmobTest, AShownInterstitialOpensThenClosesOnTheControlCall) {
    auto ad = std::make_shared<InterstitialAd>("ca-inter");
    ad->OnAdLoaded += [&] { events += "loaded "; };
    ad->OnAdOpening += [&] { events += "opening "; };
    ad->OnAdClosed += [&] { events += "closed "; };
    ad->LoadAd(AdRequest::Builder().AddExtra("npa", "1").Build());
    ASSERT_EQ(sim.pending().size(), 1u);
    EXPECT_EQ(sim.pending()[0].unit, "ca-inter");
    EXPECT_EQ(sim.pending()[0].format, Format::interstitial);
    EXPECT_EQ(sim.pending()[0].extras, (std::map<std::string, std::string>{{"npa", "1"}}));
    complete_one();

    ad->Show();
    world.step();
    EXPECT_EQ(events, "loaded opening ");
    ASSERT_EQ(sim.shown().size(), 1u);
    EXPECT_EQ(sim.shown()[0].network, Network::admob);
    // An interstitial covers the full screen width.
    EXPECT_EQ(sim.shown()[0].rect.width, 1080);
    EXPECT_TRUE(sim.close_shown());
    world.step();
    EXPECT_EQ(events, "loaded opening closed ");
    EXPECT_TRUE(sim.shown().empty());

    // The ad was used up: a second show needs a new load.
    ad->Show();
    // The step gives any queued event the chance to arrive; the string must stay as it was, and
    // the refusal goes to the log.
    world.step();
    EXPECT_EQ(events, "loaded opening closed ");
    EXPECT_TRUE(world.log().contains("AdMob: the interstitial of 'ca-inter' is not loaded"));
}

TEST_F(AdmobTest, AClickOnAShownInterstitialLeavesTheApplication) {
    auto ad = std::make_shared<InterstitialAd>("ca-inter");
    int leaving = 0;
    ad->OnAdLeavingApplication += [&] { ++leaving; };
    ad->LoadAd(request());
    complete_one();
    ad->Show();
    world.step();
    ASSERT_EQ(sim.shown().size(), 1u);
    // click returns true as soon as it is accepted, and the listener hears of it in the step that
    // follows.
    EXPECT_TRUE(sim.click(sim.shown()[0]));
    world.step();
    EXPECT_EQ(leaving, 1);
}

// Destroy withdraws the load that is under way without reporting it. A later LoadAd on the same
// object is refused through OnAdFailedToLoad, so exactly one failure arrives, and it belongs to
// the second load.
TEST_F(AdmobTest, ADestroyedInterstitialNeitherReportsItsLoadNorLoadsAgain) {
    auto ad = std::make_shared<InterstitialAd>("ca-inter");
    std::vector<std::string> failures;
    int loaded = 0;
    ad->OnAdLoaded += [&] { ++loaded; };
    ad->OnAdFailedToLoad += [&](const AdFailedToLoadEventArgs& e) { failures.push_back(e.Message); };
    ad->LoadAd(request());
    ad->Destroy();
    // Already empty before a step, so the load is withdrawn inside Destroy.
    EXPECT_TRUE(sim.pending().empty());
    ad->LoadAd(request());
    world.step();
    EXPECT_EQ(loaded, 0);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("destroyed"), std::string::npos);
}

// The text given to the control call must reach the listener unchanged.
TEST_F(AdmobTest, AFailedLoadCarriesItsMessage) {
    auto ad = std::make_shared<RewardedAd>("ca-rewarded");
    std::string message;
    ad->OnAdFailedToLoad += [&](const AdFailedToLoadEventArgs& e) { message = e.Message; };
    ad->LoadAd(request());
    ASSERT_EQ(sim.pending().size(), 1u);
    sim.fail(sim.pending()[0], "Internal error");
    world.step();
    EXPECT_EQ(message, "Internal error");
}

struct RewardCase {
    const char* name;
    // The AdSim control call that ends the video, held as a member pointer so the cases can share
    // one loop.
    bool (AdSim::*end)();
    // The complete event text expected, in order, with a space after each entry.
    const char* events;
};

// The three ways to end a video differ only in the reward: reward_shown puts it between opening
// and closed, while skipping and closing early go straight to closed.
TEST_F(AdmobTest, ARewardedAdRewardsOnlyAVideoWatchedToTheEnd) {
    const RewardCase cases[] = {
        {"watched", &AdSim::reward_shown, "opening reward:1 closed "},
        {"skipped", &AdSim::skip_shown, "opening closed "},
        {"closed early", &AdSim::close_shown, "opening closed "},
    };
    for (const auto& c : cases) {
        // A new ad per case, because a shown ad is used up and listeners from the previous case
        // would write to a string that no longer exists.
        auto ad = std::make_shared<RewardedAd>("ca-rewarded");
        std::string seen;
        ad->OnAdOpening += [&] { seen += "opening "; };
        ad->OnUserEarnedReward +=
            [&](const Reward& r) { seen += "reward:" + std::to_string(int(r.Amount)) + " "; };
        ad->OnAdClosed += [&] { seen += "closed "; };
        ad->LoadAd(request());
        complete_one();
        ad->Show();
        world.step();
        // std::invoke calls the member function behind c.end on sim.
        ASSERT_TRUE(std::invoke(c.end, sim)) << c.name;
        world.step();
        EXPECT_EQ(seen, c.events) << c.name;
    }
}

// Covers both failures to show on one object: Show without a load, which opens nothing, and a
// video that fails while it plays. The first does not spoil the ad, as it can still be loaded and
// shown afterwards.
TEST_F(AdmobTest, ARewardedAdShownWithoutALoadFailsToShow) {
    auto ad = std::make_shared<RewardedAd>("ca-rewarded");
    std::string message;
    int opened = 0;
    ad->OnAdFailedToShow += [&](const AdErrorEventArgs& e) { message = e.Message; };
    ad->OnAdOpening += [&] { ++opened; };
    ad->Show();
    world.step();
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(sim.shown().empty());

    // A video that breaks while playing reports the failure, then the close.
    std::string seen;
    // Joins the listener added at the top, which also runs again. The string starts here, so it
    // holds the second failure alone.
    ad->OnAdFailedToShow += [&](const AdErrorEventArgs& e) { seen += "failed:" + e.Message + " "; };
    ad->OnAdClosed += [&] { seen += "closed "; };
    ad->LoadAd(request());
    complete_one();
    ad->Show();
    world.step();
    ASSERT_TRUE(sim.fail_shown("Video decoder error"));
    world.step();
    EXPECT_EQ(seen, "failed:Video decoder error closed ");
}

struct BannerCase {
    AdPosition position;
    // The position as the simulation reports it for a shown banner, also used to label failures.
    const char* name;
    double x, y;  // on a 1080 x 1920 screen, for a 320 x 50 banner
};

// Positions follow from the 1080 x 1920 screen and the 320 x 50 banner, with y growing downwards.
// Centred x is (1080 - 320) / 2 = 380, the right edge gives 1080 - 320 = 760, the bottom gives
// 1920 - 50 = 1870 and the middle gives (1920 - 50) / 2 = 935.
TEST_F(AdmobTest, ALoadedBannerShowsAtItsPosition) {
    const BannerCase cases[] = {
        {AdPosition::Top, "Top", 380, 0},
        {AdPosition::Bottom, "Bottom", 380, 1870},
        {AdPosition::TopLeft, "TopLeft", 0, 0},
        {AdPosition::TopRight, "TopRight", 760, 0},
        {AdPosition::BottomLeft, "BottomLeft", 0, 1870},
        {AdPosition::BottomRight, "BottomRight", 760, 1870},
        {AdPosition::Center, "Center", 380, 935},
    };
    for (const auto& c : cases) {
        auto view = std::make_shared<BannerView>("ca-banner", AdSize::Banner, c.position);
        int loaded = 0;
        view->OnAdLoaded += [&] { ++loaded; };
        view->LoadAd(request());
        // A banner is not on screen while its load is pending; completing the load shows it
        // without a call to Show.
        EXPECT_TRUE(sim.shown().empty()) << c.name;
        complete_one();
        EXPECT_EQ(loaded, 1);
        ASSERT_EQ(sim.shown().size(), 1u) << c.name;
        const auto shown = sim.shown()[0];
        EXPECT_EQ(shown.format, Format::banner);
        EXPECT_EQ(shown.position, c.name);
        EXPECT_EQ(shown.rect.x, c.x) << c.name;
        EXPECT_EQ(shown.rect.y, c.y) << c.name;
        EXPECT_EQ(shown.rect.width, 320);
        EXPECT_EQ(shown.rect.height, 50);
        // Takes the banner off the screen at once. The next case relies on this, since it expects
        // to find exactly one shown ad.
        view->Destroy();
        EXPECT_TRUE(sim.shown().empty()) << c.name;
    }
}

// A smart banner takes its width from the screen: 1080 here instead of the fixed 320, starting at
// x = 0.
TEST_F(AdmobTest, ASmartBannerSpansTheScreen) {
    auto view = std::make_shared<BannerView>("ca-banner", AdSize::SmartBanner, AdPosition::Bottom);
    view->LoadAd(request());
    complete_one();
    ASSERT_EQ(sim.shown().size(), 1u);
    EXPECT_EQ(sim.shown()[0].rect.x, 0);
    EXPECT_EQ(sim.shown()[0].rect.width, 1080);
}

// Hide keeps the loaded ad, so Show brings it back without a new load. One click then produces
// three events, which wait in the queue until the step.
TEST_F(AdmobTest, BannerHideShowAndClickEvents) {
    auto view = std::make_shared<BannerView>("ca-banner", AdSize::Banner, AdPosition::Bottom);
    view->OnAdOpening += [&] { events += "opening "; };
    view->OnAdLeavingApplication += [&] { events += "leaving "; };
    view->OnAdClosed += [&] { events += "closed "; };
    view->LoadAd(request());
    complete_one();
    view->Hide();
    EXPECT_TRUE(sim.shown().empty());
    view->Show();
    ASSERT_EQ(sim.shown().size(), 1u);
    EXPECT_TRUE(sim.click(sim.shown()[0]));
    EXPECT_EQ(events, "");
    world.step();
    EXPECT_EQ(events, "opening leaving closed ");
}

// Two views with the same unit id stay separate ads. The first loses its last pointer in the test
// while loading, yet it reports its load and goes on screen like the second.
TEST_F(AdmobTest, TwoBannerViewsBothLoadAndShowEvenWhenTheFirstIsNoLongerHeld) {
    // The counters live outside the block, because the first view's listener still runs after the
    // block has ended.
    int first_loaded = 0, second_loaded = 0;
    {
        auto first = std::make_shared<BannerView>("ca-banner", AdSize::Banner, AdPosition::Top);
        first->OnAdLoaded += [&] { ++first_loaded; };
        first->LoadAd(request());
    }
    auto second = std::make_shared<BannerView>("ca-banner", AdSize::Banner, AdPosition::Bottom);
    second->OnAdLoaded += [&] { ++second_loaded; };
    second->LoadAd(request());
    ASSERT_EQ(sim.pending().size(), 2u);
    sim.complete_all();
    world.step();
    EXPECT_EQ(first_loaded, 1);
    EXPECT_EQ(second_loaded, 1);
    EXPECT_EQ(sim.shown().size(), 2u);
    second->Hide();
    second->Destroy();
    // Destroying the second view must leave the first on screen; the position "Top" tells which
    // one is left.
    ASSERT_EQ(sim.shown().size(), 1u);
    EXPECT_EQ(sim.shown()[0].position, "Top");
}

// Hide on a banner that has not loaded is allowed, and Destroy then withdraws the load. The full
// second that follows gives a stray answer time to show up.
TEST_F(AdmobTest, ABannerDestroyedBeforeItsLoadNeverReports) {
    auto view = std::make_shared<BannerView>("ca-banner", AdSize::Banner, AdPosition::Bottom);
    int loaded = 0;
    view->OnAdLoaded += [&] { ++loaded; };
    view->LoadAd(request());
    view->Hide();
    view->Destroy();
    EXPECT_TRUE(sim.pending().empty());
    world.step_seconds(1);
    EXPECT_EQ(loaded, 0);
    EXPECT_TRUE(sim.shown().empty());
}

// Takes a native ad from load to release: assets first, then registration with scene objects, one
// impression, a click, and removal when the game drops its pointer.
TEST_F(AdmobTest, ANativeAdDeliversItsAssetsAndCountsItsImpressionAtRegistration) {
    auto loader = AdLoader::Builder("ca-native").ForUnifiedNativeAd().Build();
    // Filled in by the loaded event. This pointer is what keeps the ad on screen until the reset
    // at the end.
    std::shared_ptr<UnifiedNativeAd> native;
    int impressions = 0, clicks = 0;
    loader->OnUnifiedNativeAdLoaded += [&](const UnifiedNativeAdEventArgs& e) { native = e.nativeAd; };
    loader->OnNativeAdImpression += [&] { ++impressions; };
    loader->OnNativeAdClicked += [&] { ++clicks; };
    loader->LoadAd(AdRequest::Builder().AddExtra("npa", "1").Build());
    ASSERT_EQ(sim.pending().size(), 1u);
    EXPECT_EQ(sim.pending()[0].format, Format::native);
    complete_one();
    ASSERT_TRUE(native);

    const auto icon = native->GetIconTexture();
    ASSERT_TRUE(icon);
    EXPECT_GT(icon->width, 0);
    // Four bytes per pixel: red, green, blue and alpha.
    EXPECT_EQ(icon->rgba.size(), size_t(icon->width) * size_t(icon->height) * 4);
    ASSERT_TRUE(native->GetAdChoicesLogoTexture());
    EXPECT_NE(native->GetAdChoicesLogoTexture(), icon);
    EXPECT_FALSE(native->GetHeadlineText().empty());
    EXPECT_FALSE(native->GetCallToActionText().empty());

    auto& icon_object = world.create("Icon");
    auto& headline_object = world.create("Headline");
    // A null object is refused and brings no impression, but the attempt is still recorded, as the
    // "(none)" entry below shows.
    EXPECT_FALSE(native->RegisterIconImageObject(nullptr));
    world.step();
    EXPECT_EQ(impressions, 0);
    EXPECT_TRUE(native->RegisterIconImageObject(&icon_object));
    EXPECT_TRUE(native->RegisterHeadlineTextObject(&headline_object));
    // One object may stand for several assets; the icon object is registered a second time here.
    EXPECT_TRUE(native->RegisterAdChoicesLogoObject(&icon_object));
    EXPECT_TRUE(native->RegisterCallToActionObject(&headline_object));
    world.step();
    // Four registrations succeeded, yet the impression is counted once.
    EXPECT_EQ(impressions, 1);

    std::vector<std::string> registered;
    // Picks the registrations out of the simulation's call record, which also holds other
    // operations, and joins each with the name of its object.
    for (const auto& c : sim.calls())
        if (c.operation.rfind("UnifiedNativeAd.Register.", 0) == 0)
            registered.push_back(c.operation + " " + c.detail);
    EXPECT_EQ(registered, (std::vector<std::string>{
                              "UnifiedNativeAd.Register.icon (none)",
                              "UnifiedNativeAd.Register.icon Icon",
                              "UnifiedNativeAd.Register.headline Headline",
                              "UnifiedNativeAd.Register.ad_choices Icon",
                              "UnifiedNativeAd.Register.call_to_action Headline",
                          }));

    ASSERT_EQ(sim.shown().size(), 1u);
    EXPECT_EQ(sim.shown()[0].format, Format::native);
    sim.click(sim.shown()[0]);
    world.step();
    EXPECT_EQ(clicks, 1);

    // A native ad the game lets go of leaves the screen.
    native.reset();
    EXPECT_TRUE(sim.shown().empty());
}

// Without ForUnifiedNativeAd the loader has no format to ask for. The load never becomes pending,
// and the failure comes through the queue like any other.
TEST_F(AdmobTest, ALoaderBuiltWithoutTheNativeFormatFailsItsLoads) {
    auto loader = AdLoader::Builder("ca-native").Build();
    std::string message;
    loader->OnAdFailedToLoad += [&](const AdFailedToLoadEventArgs& e) { message = e.Message; };
    loader->LoadAd(request());
    EXPECT_TRUE(sim.pending().empty());
    world.step();
    EXPECT_FALSE(message.empty());
}

}  // namespace
