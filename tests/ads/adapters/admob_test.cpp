// The AdMob adapters on the simulated AdMob SDK.
#include <gtest/gtest.h>

#include <map>

#include "ads/adapters/admob/AdmobBanner.h"
#include "ads/adapters/admob/AdmobInterstitial.h"
#include "ads/adapters/admob/AdmobNativeAd.h"
#include "ads/adapters/admob/AdmobRewarded.h"
#include "engine/ui/ui.h"
#include "sdk_world.h"

namespace adapters_test {
namespace {

using namespace Quillon::Adpater::Admob;
using Quillon::Base::NetworkType;
using Consent = NetworkType::Consent;
using Position = NetworkType::BannerPosition;
using Size = NetworkType::BannerSize;
using ::testing::ElementsAre;

using Extras = std::map<std::string, std::string>;

// The game's native layout: a panel holding the four elements the ad fills.
struct NativeLayout {
    explicit NativeLayout(testing_support::World& world)
        : panel(world.create("NativePanel")),
          icon(world.create("Icon", &panel).add_component<engine::RawImage>()),
          choices(world.create("AdChoices", &panel).add_component<engine::RawImage>()),
          headline(world.create("Headline", &panel).add_component<engine::Text>()),
          callToAction(world.create("CallToAction", &panel).add_component<engine::Text>()) {
        // The panel starts hidden and both texts hold placeholders, so a test can tell an element
        // the ad filled from one it left alone.
        panel.set_active(false);
        headline.text = "headline placeholder";
        callToAction.text = "button placeholder";
    }
    void load(AdmobNativeAd& ad) { ad.LoadAd(&panel, &icon, &choices, &headline, &callToAction); }
    // Members are initialised in this order, not in that of the constructor's list. The panel must
    // stay first, because the four elements take it as their parent.
    engine::SceneObject& panel;
    engine::RawImage& icon;
    engine::RawImage& choices;
    engine::Text& headline;
    engine::Text& callToAction;
};

// One consent value and the exact set of extras its requests must carry; an empty map means none
// at all.
struct ConsentCase {
    Consent consent;
    Extras extras;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ConsentCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ConsentCase& c, std::ostream* os) {
    *os << "consent " << static_cast<int>(c.consent);
}

using AdmobTest = SdkWorld;

// WithParamInterface adds only the parameter; the test fixture itself comes from SdkWorld, which
// is why both bases are needed.
class AdmobConsentTest : public SdkWorld, public ::testing::WithParamInterface<ConsentCase> {};

// Nothing is completed here, so the requests of both rounds stay queued in the simulator and can
// be read together: two each for interstitial, rewarded and native, one for the banner, seven in
// all for one consent.
TEST_P(AdmobConsentTest, EveryRequestOfTheFourFormatsCarriesTheExtrasOfTheConsent) {
    const Consent consent = GetParam().consent;
    AdmobInterstitial interstitial;
    AdmobRewarded rewarded;
    AdmobBanner banner;
    AdmobNativeAd native;
    interstitial.Initialize("unit-interstitial", "", consent);
    rewarded.Initialize("unit-rewarded", "", consent);
    banner.Initialize("unit-banner", "", consent);
    native.Initialize("unit-native", "", consent);
    NativeLayout layout(*world);

    for (int round = 0; round < 2; ++round) {  // the consent is the one of Initialize at every load
        interstitial.LoadAd();
        rewarded.LoadAd();
        banner.LoadAd(Size::Banner, Position::Top_Center);
        layout.load(native);
    }
    for (Format f : {Format::interstitial, Format::rewarded, Format::banner, Format::native}) {
        const auto loads = sim().pending(Network::admob, f);
        // The second banner view takes the place of the first, whose load goes with it.
        ASSERT_EQ(loads.size(), f == Format::banner ? 1u : 2u) << ad_sim::format_key(f);
        // The whole map is compared, so a key too many fails just as a missing one does: Revoked
        // must give npa=1 and nothing else, the other three cases an empty map.
        for (const auto& load : loads) EXPECT_EQ(load.extras, GetParam().extras) << ad_sim::format_key(f);
    }
}

INSTANTIATE_TEST_SUITE_P(Consents, AdmobConsentTest,
                         ::testing::Values(ConsentCase{Consent::Granted, {}},
                                           ConsentCase{Consent::Revoked, {{"npa", "1"}}},
                                           ConsentCase{Consent::Default, {}},
                                           // A number outside the enumeration from a hand-edited file.
                                           ConsentCase{static_cast<Consent>(7), {}}));

// Four adapters must give four start calls, so none relies on another having run first. The app id
// is searched for in every recorded call, not only in those that start the SDK.
TEST_F(AdmobTest, EveryAdapterStartsTheSdkItselfAndUsesNoAppId) {
    AdmobInterstitial interstitial;
    AdmobRewarded rewarded;
    AdmobBanner banner;
    AdmobNativeAd native;
    interstitial.Initialize("unit-interstitial", "app-ignored", Consent::Granted);
    rewarded.Initialize("unit-rewarded", "app-ignored", Consent::Granted);
    banner.Initialize("unit-banner", "app-ignored", Consent::Granted);
    native.Initialize("unit-native", "app-ignored", Consent::Granted);
    EXPECT_EQ(count_calls(Network::admob, "MobileAds.Initialize"), 4u);
    for (const auto& c : calls(Network::admob)) EXPECT_EQ(c.find("app-ignored"), std::string::npos) << c;
}

class AdmobInterstitialTest : public SdkWorld {
  protected:
    // `ad` of "unit-i" initialised, loaded and on screen.
    void open(AdmobInterstitial& ad, Consent consent) {
        ad.Initialize("unit-i", "", consent);
        ad.LoadAd();
        complete(Network::admob, Format::interstitial);
        ad.ShowAd();
        settle();
    }
};

// Readiness follows the SDK's events, not the adapter's own calls: the request alone leaves it
// false, the loaded event sets it, ShowAd() does not touch it, and the opening event clears it.
// settle() is what lets the queued events arrive between the checks.
TEST_F(AdmobInterstitialTest, ReadyFromTheLoadedEventUntilTheAdOpens) {
    AdmobInterstitial ad;
    ad.Initialize("unit-i", "", Consent::Granted);
    ad.LoadAd();
    settle();
    EXPECT_FALSE(ad.isAdLoaded());
    complete(Network::admob, Format::interstitial);
    EXPECT_TRUE(ad.isAdLoaded());

    ad.ShowAd();
    EXPECT_TRUE(ad.isAdLoaded()) << "the opening event has not arrived yet";
    settle();
    ASSERT_EQ(sim().shown().size(), 1u);
    EXPECT_FALSE(ad.isAdLoaded()) << "not ready once open, while still on screen";

    ASSERT_TRUE(sim().close_shown());
    settle();
    EXPECT_FALSE(ad.isAdLoaded());
    EXPECT_THAT(messages(), ElementsAre("Admob Interstitial Ad Loaded", "Admob Interstitial Ad Shown",
                                        "Admob Interstitial Ad Closed"));
    EXPECT_EQ(count_calls(Network::admob, "InterstitialAd.Destroy"), 1u);
}

// Consent is Revoked here so that the extras show whether the fresh object's request still uses
// the values given to Initialize(), which is called once.
TEST_F(AdmobInterstitialTest, TheLoadAfterACloseUsesAFreshInterstitialWithTheSameHandlers) {
    AdmobInterstitial ad;
    open(ad, Consent::Revoked);
    sim().close_shown();
    settle();
    // Drops the messages of the first ad but not the recorded SDK calls: the creation count below
    // still includes the first object.
    clear_log();

    ad.LoadAd();
    EXPECT_EQ(count_calls(Network::admob, "InterstitialAd.Create"), 2u);
    EXPECT_EQ(pending_one(Network::admob, Format::interstitial).unit, "unit-i");
    EXPECT_EQ(pending_one(Network::admob, Format::interstitial).extras, (Extras{{"npa", "1"}}));
    complete(Network::admob, Format::interstitial);
    ASSERT_TRUE(ad.isAdLoaded());
    ad.ShowAd();
    settle();
    EXPECT_FALSE(ad.isAdLoaded());
    sim().close_shown();
    settle();
    // The same three lines as for the first ad, once each: handlers missing from the new object
    // would leave lines out, and handlers attached twice would repeat them.
    EXPECT_THAT(messages(), ElementsAre("Admob Interstitial Ad Loaded", "Admob Interstitial Ad Shown",
                                        "Admob Interstitial Ad Closed"));
    // Only a load after a close needs a new object.
    ad.LoadAd();
    // The close before these two loads was the second, so the first of them makes object three and
    // this one reuses it; the count stays at 3.
    ad.LoadAd();
    EXPECT_EQ(count_calls(Network::admob, "InterstitialAd.Create"), 3u);
}

// A scene load reloads every adapter, also while its interstitial is on screen: that load waits for
// the close, which destroys the object, and goes to a fresh one, so the adapter never claims an ad
// that cannot show.
TEST_F(AdmobInterstitialTest, ALoadAskedWhileTheAdShowsWaitsForItsCloseAndThenShows) {
    AdmobInterstitial ad;
    open(ad, Consent::Granted);
    ASSERT_EQ(sim().shown().size(), 1u);
    ad.LoadAd();
    settle();
    // The one load counted is that of open(); the request made during the showing is remembered,
    // not sent.
    EXPECT_EQ(count_calls(Network::admob, "InterstitialAd.LoadAd"), 1u)
        << "nothing loads on the ad on screen";
    EXPECT_FALSE(ad.isAdLoaded());
    ASSERT_TRUE(sim().close_shown());
    settle();
    // No further LoadAd() call is made: the second object comes from the close taking up the
    // remembered request.
    EXPECT_EQ(count_calls(Network::admob, "InterstitialAd.Create"), 2u);
    complete(Network::admob, Format::interstitial);
    ASSERT_TRUE(ad.isAdLoaded());
    ad.ShowAd();
    settle();
    EXPECT_EQ(sim().shown().size(), 1u) << "the loaded ad shows";
}

TEST_F(AdmobInterstitialTest, AClickOnTheAdLogsTheLeavingOfTheApplication) {
    AdmobInterstitial ad;
    ad.Initialize("unit-i", "", Consent::Granted);
    ad.LoadAd();
    complete(Network::admob, Format::interstitial);
    ad.ShowAd();
    settle();
    clear_log();
    ASSERT_TRUE(sim().click(sim().shown().front()));
    settle();
    EXPECT_THAT(messages(), ElementsAre("User leaving application"));
}

using AdmobRewardedTest = SdkWorld;

// The adapter asks for its next video itself: LoadAd() is called once, yet two loads are completed
// and a third is pending at the end. A reward also closes the ad, and the messages fix that order,
// reward line before closed line.
TEST_F(AdmobRewardedTest, OnlyTheEarnedRewardCompletesTheVideoAndEveryCloseAsksForTheNext) {
    AdmobRewarded ad;
    // Starts as true so that false can only mean the hook ran and saw the ad as not ready.
    bool readyAtReward = true;
    Quillon::Base::RewardedBase::OnAdCompleted.add([&] { readyAtReward = ad.isAdLoaded(); });
    ad.Initialize("unit-r", "", Consent::Granted);
    ad.LoadAd();
    complete(Network::admob, Format::rewarded);
    EXPECT_TRUE(ad.isAdLoaded());
    EXPECT_EQ(loaded_hooks, 1);

    // Closed before the end: no reward. The shown ad is used up, so the adapter is not ready until
    // the load it asked for at the close has answered, and it never shows the spent ad again.
    ad.ShowAd();
    settle();
    sim().close_shown();
    settle();
    EXPECT_FALSE(ad.isAdLoaded());
    EXPECT_EQ(completed_hooks, 0);
    complete(Network::admob, Format::rewarded);
    EXPECT_TRUE(ad.isAdLoaded()) << "ready again after a close without reward";

    ad.ShowAd();
    settle();
    sim().reward_shown();
    settle();
    EXPECT_FALSE(ad.isAdLoaded());
    EXPECT_EQ(completed_hooks, 1);
    EXPECT_FALSE(readyAtReward) << "readiness is cleared before the hook is raised";
    EXPECT_EQ(sim().pending(Network::admob, Format::rewarded).size(), 1u) << "the next video is asked for";
    EXPECT_EQ(count_calls(Network::admob, "RewardedAd.Show"), 2u);
    EXPECT_THAT(messages(), ElementsAre("Admob Rewarded Video Loaded", "Admob Rewarded Video opened",
                                        "Admob Rewarded Video Closed", "Admob Rewarded Video Loaded",
                                        "Admob Rewarded Video opened", "Admob Rewarded Video giving reward",
                                        "Admob Rewarded Video Closed"));
}

using AdmobBannerTest = SdkWorld;

struct PlacementCase {
    Size size;
    Position position;
    std::string created;  // the banner view's creation detail; "" for no view
};
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << "size " << static_cast<int>(c.size) << " position " << static_cast<int>(c.position);
}
class AdmobBannerPlacementTest : public SdkWorld, public ::testing::WithParamInterface<PlacementCase> {};

// A refused size or position must stop before a view exists, so such a case checks for no creation
// and no pending load and returns; the others must give exactly three calls, in the order start,
// create, load.
TEST_P(AdmobBannerPlacementTest, TheViewIsMadeWithTheSdksSizeAndPosition) {
    const auto& c = GetParam();
    AdmobBanner banner;
    banner.Initialize("unit-b", "", Consent::Granted);
    banner.LoadAd(c.size, c.position);
    if (c.created.empty()) {
        EXPECT_EQ(count_calls(Network::admob, "BannerView.Create"), 0u);
        EXPECT_TRUE(sim().pending().empty());
        return;
    }
    EXPECT_THAT(calls(Network::admob),
                ElementsAre("MobileAds.Initialize", "BannerView.Create unit-b " + c.created,
                            "BannerView.LoadAd unit-b"));
}

// Names differ between the two sides: Top_Center becomes Top and Bottom_Center becomes Bottom,
// while the corners keep theirs. MREC and Adaptive are recorded as width by height instead of by a
// size name.
INSTANTIATE_TEST_SUITE_P(
    Placements, AdmobBannerPlacementTest,
    ::testing::Values(
        PlacementCase{Size::Banner, Position::Top_Center, "position=Top, size=Banner"},
        PlacementCase{Size::Banner, Position::Top_Right, "position=TopRight, size=Banner"},
        PlacementCase{Size::Banner, Position::Top_Left, "position=TopLeft, size=Banner"},
        PlacementCase{Size::SmartBanner, Position::Bottom_Center, "position=Bottom, size=SmartBanner"},
        PlacementCase{Size::SmartBanner, Position::Bottom_Right, "position=BottomRight, size=SmartBanner"},
        PlacementCase{Size::Banner, Position::Bottom_Left, "position=BottomLeft, size=Banner"},
        // Numbers outside the enumerations: no banner is requested.
        PlacementCase{Size::Banner, static_cast<Position>(6), ""},
        PlacementCase{Size::MREC, Position::Top_Center, "position=Top, size=300x250"},
        // As wide as the screen, with the height that suits the width.
        PlacementCase{Size::Adaptive, Position::Bottom_Center, "position=Bottom, size=1920x90"},
        PlacementCase{static_cast<Size>(7), Position::Top_Center, ""}));

// LoadAd() is the only request: the banner goes on screen when its load completes, without a show
// call. One click then gives three lines, opened, leaving and closed.
TEST_F(AdmobBannerTest, ALoadedBannerIsShownAndReportsItsClick) {
    AdmobBanner banner;
    banner.Initialize("unit-b", "", Consent::Granted);
    banner.LoadAd(Size::Banner, Position::Bottom_Right);
    complete(Network::admob, Format::banner);
    ASSERT_EQ(sim().shown().size(), 1u);
    EXPECT_EQ(sim().shown().front().position, "BottomRight");
    ASSERT_TRUE(sim().click(sim().shown().front()));
    settle();
    EXPECT_THAT(messages(), ElementsAre("Admob Banner Loaded and showing Banner", "Admob Banner Opened",
                                        "Admob Banner leaving application", "Admob Banner Closed"));
}

// HideAd() is expected to deal with the current view alone, so a first view left alive would stay
// on screen with nothing to remove it.
TEST_F(AdmobBannerTest, ASecondLoadWithoutAHideDestroysTheFirstViewSoOneHideLeavesNone) {
    AdmobBanner banner;
    banner.Initialize("unit-b", "", Consent::Granted);
    banner.LoadAd(Size::Banner, Position::Top_Center);
    sim().complete(pending_one(Network::admob, Format::banner));
    settle();
    ASSERT_EQ(sim().shown().size(), 1u);

    // The second load hides and destroys the first view before making its own.
    banner.LoadAd(Size::Banner, Position::Bottom_Left);
    EXPECT_EQ(count_calls(Network::admob, "BannerView.Create"), 2u);
    EXPECT_EQ(count_calls(Network::admob, "BannerView.Destroy"), 1u);
    // Checked without a settle(), so the first view must leave the screen inside LoadAd() itself.
    EXPECT_TRUE(sim().shown().empty());
    sim().complete(pending_one(Network::admob, Format::banner));
    settle();
    ASSERT_EQ(sim().shown().size(), 1u);
    EXPECT_EQ(sim().shown().front().position, "BottomLeft");

    banner.HideAd();
    settle();
    EXPECT_TRUE(sim().shown().empty());
}

// The exact call list covers both hides: the one before Initialize() adds no call, and the one
// after the load hides the view first and destroys it second.
TEST_F(AdmobBannerTest, AHideBeforeTheLoadKeepsTheBannerOffScreen) {
    AdmobBanner banner;
    banner.HideAd();  // nothing requested yet: nothing to hide
    banner.Initialize("unit-b", "", Consent::Granted);
    banner.LoadAd(Size::SmartBanner, Position::Top_Center);
    // Kept from before the hide so that the load can be completed by hand once its view is
    // destroyed, which is the late answer this test needs.
    const auto load = pending_one(Network::admob, Format::banner);
    banner.HideAd();
    EXPECT_THAT(
        calls(Network::admob),
        ElementsAre("MobileAds.Initialize", "BannerView.Create unit-b position=Top, size=SmartBanner",
                    "BannerView.LoadAd unit-b", "BannerView.Hide unit-b", "BannerView.Destroy unit-b"));
    sim().complete(load);
    settle(10);
    EXPECT_TRUE(sim().shown().empty());
    EXPECT_TRUE(messages().empty());
}

using AdmobNativeAdTest = SdkWorld;

TEST_F(AdmobNativeAdTest, ALoadedAdFillsTheLayoutRegistersItsElementsAndShowsIt) {
    AdmobNativeAd ad;
    ad.Initialize("unit-n", "", Consent::Granted);
    NativeLayout layout(*world);
    layout.load(ad);
    EXPECT_FALSE(layout.panel.active_self()) << "the layout waits for the ad";
    complete(Network::admob, Format::native);

    // Built separately from the one the adapter receives; its texts and texture widths serve as
    // the expected values, so no literal from the SDK is repeated here.
    const admob_sdk::UnifiedNativeAd creative({}, "unit-n");  // the SDK's test creative
    EXPECT_TRUE(layout.panel.active_self());
    ASSERT_TRUE(layout.icon.texture);
    ASSERT_TRUE(layout.choices.texture);
    EXPECT_EQ(layout.icon.texture->width, creative.GetIconTexture()->width);
    EXPECT_EQ(layout.choices.texture->width, creative.GetAdChoicesLogoTexture()->width);
    EXPECT_EQ(layout.headline.text, creative.GetHeadlineText());
    EXPECT_EQ(layout.callToAction.text, creative.GetCallToActionText());
    // The call list is compared whole, so the four registrations must come once each, in the order
    // icon, ad choices, headline, call to action; the last word of each is the scene name given by
    // NativeLayout.
    EXPECT_THAT(calls(Network::admob),
                ElementsAre("MobileAds.Initialize", "AdLoader.Create unit-n", "AdLoader.LoadAd unit-n",
                            "UnifiedNativeAd.Register.icon unit-n Icon",
                            "UnifiedNativeAd.Register.ad_choices unit-n AdChoices",
                            "UnifiedNativeAd.Register.headline unit-n Headline",
                            "UnifiedNativeAd.Register.call_to_action unit-n CallToAction"));
    EXPECT_THAT(messages(), ElementsAre("Loading Admob Native Ad", "Admob Native Ad Loaded",
                                        "Showing Admob Native Ad", "Admob Native Ad Impression"));

    clear_log();
    ad.HideAd();
    EXPECT_FALSE(layout.panel.active_self());
    EXPECT_THAT(messages(), ElementsAre("Hiding Admob Native Ad"));
}

class AdmobNativeFailureTest : public SdkWorld, public ::testing::WithParamInterface<bool> {};

// The parameter is the panel's state before the load. With true, the check catches a panel left
// hidden afterwards; with false, one shown in spite of the failure. Texture and texts show that
// nothing was filled in.
TEST_P(AdmobNativeFailureTest, AFailedLoadLeavesTheLayoutAsItWas) {
    const bool activeBefore = GetParam();
    AdmobNativeAd ad;
    ad.Initialize("unit-n", "", Consent::Granted);
    NativeLayout layout(*world);
    layout.panel.set_active(activeBefore);
    layout.load(ad);
    fail(Network::admob, Format::native, "No fill");
    EXPECT_EQ(layout.panel.active_self(), activeBefore);
    EXPECT_FALSE(layout.icon.texture);
    EXPECT_EQ(layout.headline.text, "headline placeholder");
    EXPECT_EQ(layout.callToAction.text, "button placeholder");
    EXPECT_THAT(messages(), ElementsAre("Loading Admob Native Ad", "Admob Native Ad Failed to Load"));
}

INSTANTIATE_TEST_SUITE_P(LayoutShownOrHidden, AdmobNativeFailureTest, ::testing::Bool());

TEST_F(AdmobNativeAdTest, AnElementDestroyedBeforeTheAdArrivesIsLeftOut) {
    AdmobNativeAd ad;
    ad.Initialize("unit-n", "", Consent::Granted);
    NativeLayout layout(*world);
    layout.load(ad);
    // The adapter was given a pointer to this element, so it has to notice that the target is gone
    // when the ad comes. Once settle() has run, layout.headline no longer refers to a live object
    // and the checks below keep off it.
    world->engine().destroy(layout.headline.object());
    settle();  // destroyed at the end of the frame
    complete(Network::admob, Format::native);
    EXPECT_TRUE(layout.panel.active_self());
    EXPECT_TRUE(layout.icon.texture);
    EXPECT_NE(layout.callToAction.text, "button placeholder");
    // The headline is still registered with the SDK once although its element is gone, and the
    // loss does not stop the panel, icon and button text from being filled.
    EXPECT_EQ(count_calls(Network::admob, "UnifiedNativeAd.Register.headline"), 1u);
    EXPECT_THAT(messages(), ::testing::Contains("Showing Admob Native Ad"));
}

}  // namespace
}  // namespace adapters_test
