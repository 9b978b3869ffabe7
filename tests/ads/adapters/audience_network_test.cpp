// The Audience Network adapters on the simulated Audience Network SDK.
#include <gtest/gtest.h>

#include "ads/adapters/audience_network/AudienceNetworkBanner.h"
#include "ads/adapters/audience_network/AudienceNetworkInterstitial.h"
#include "ads/adapters/audience_network/AudienceNetworkRewarded.h"
#include "ads/mediation/QuillonAdsMediation.h"
#include "sdk_world.h"

namespace adapters_test {
namespace {

using namespace Quillon::Adpater::AudienceNetwork;
using Quillon::Base::NetworkType;
using Consent = NetworkType::Consent;
using Position = NetworkType::BannerPosition;
using Size = NetworkType::BannerSize;
using ::testing::ElementsAre;

using AudienceNetworkTest = SdkWorld;

// new_world() gives each consent an empty call record, and the adapters are declared after it so
// that they start in the new world. The three recorded lists are then compared whole, order
// included.
TEST_F(AudienceNetworkTest, TheRequestsAreTheSameWhateverTheConsent) {
    std::vector<std::vector<std::string>> runs;
    for (Consent consent : {Consent::Granted, Consent::Revoked, Consent::Default}) {
        new_world();
        AudienceNetworkInterstitial interstitial;
        AudienceNetworkRewarded rewarded;
        AudienceNetworkBanner banner;
        interstitial.Initialize("p-interstitial", "", consent);
        rewarded.Initialize("p-rewarded", "", consent);
        banner.Initialize("p-banner", "", consent);
        interstitial.LoadAd();
        rewarded.LoadAd();
        banner.LoadAd(Size::Banner, Position::Top_Center);
        runs.push_back(calls(Network::audience_network));
    }
    // Without this, three empty lists would pass as equal.
    EXPECT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[1], runs[0]);
    EXPECT_EQ(runs[2], runs[0]);
}

// Initialize() alone must register the interstitial and the rewarded video, so only the banner is
// loaded. Unlike the AdMob adapters, the three share one start of the SDK.
TEST_F(AudienceNetworkTest, TheSdkIsStartedOnceAndEveryAdIsRegisteredWithTheMediationsObject) {
    asset->Init = NetworkType::InitializiationType::OnDemad;  // the mediation waits: nothing else runs
    world->add<Quillon::QuillonAdsMediation>("Ads");
    AudienceNetworkInterstitial interstitial;
    AudienceNetworkRewarded rewarded;
    AudienceNetworkBanner banner;
    interstitial.Initialize("p-interstitial", "", Consent::Granted);
    rewarded.Initialize("p-rewarded", "", Consent::Granted);
    banner.Initialize("p-banner", "", Consent::Granted);
    banner.LoadAd(Size::Banner, Position::Top_Center);
    EXPECT_EQ(count_calls(Network::audience_network, "AudienceNetworkAds.Initialize"), 1u);
    for (const char* op : {"InterstitialAd.Register", "RewardedVideoAd.Register", "AdView.Register"}) {
        // Kept in a local because the search and the comparison with end() need iterators of the
        // same container.
        const auto all = calls(Network::audience_network);
        const auto it = std::find_if(all.begin(), all.end(), [&](const std::string& c) {
            // A starts-with test. The added space makes the operation's name match whole, not as
            // the beginning of a longer one.
            return c.rfind(std::string(op) + " ", 0) == 0;
        });
        ASSERT_NE(it, all.end()) << op;
        // The recorded call ends with the object's name, so the part after the last space must be
        // the name given to the mediation's object above.
        EXPECT_EQ(it->substr(it->rfind(' ') + 1), "Ads") << *it;
    }
}

using AudienceNetworkInterstitialTest = SdkWorld;

// Readiness here lasts until the close, not until the opening as in the AdMob interstitial. A
// second ShowAd() therefore reaches the SDK again, giving two show calls but a single impression
// line.
TEST_F(AudienceNetworkInterstitialTest, AnAdOnScreenAnswersReadyUntilItCloses) {
    AudienceNetworkInterstitial ad;
    ad.Initialize("p-interstitial", "", Consent::Granted);
    ad.LoadAd();
    complete(Network::audience_network, Format::interstitial);
    ASSERT_TRUE(ad.isAdLoaded());
    ad.ShowAd();
    settle();
    EXPECT_TRUE(ad.isAdLoaded());
    ad.ShowAd();  // still ready: asks the SDK again
    EXPECT_EQ(count_calls(Network::audience_network, "InterstitialAd.Show"), 2u);
    ASSERT_TRUE(sim().click(sim().shown().front()));
    settle();
    sim().close_shown();
    settle();
    EXPECT_FALSE(ad.isAdLoaded());
    EXPECT_THAT(messages(), ElementsAre("Interstitial ad loaded.", "Interstitial ad logged impression.",
                                        "Interstitial ad clicked.", "Interstitial ad did close."));
}

// One way for a shown video to end: `end` is the simulator method that brings it about,
// `completed` the number of completion hooks expected.
struct EndingCase {
    const char* name;
    bool (ad_sim::AdSim::*end)();
    int completed;
    std::vector<std::string> lines;  // after the load's line
};
void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.name;
}
class AudienceNetworkRewardedTest : public SdkWorld, public ::testing::WithParamInterface<EndingCase> {};

// The video is ready before the ending and not after it, whichever way it ends; only the hook
// count and the lines differ.
TEST_P(AudienceNetworkRewardedTest, TheCloseEndsReadinessAndRewardsOnlyAVideoWatchedToTheEnd) {
    const auto& c = GetParam();
    AudienceNetworkRewarded ad;
    ad.Initialize("p-rewarded", "", Consent::Granted);
    ad.LoadAd();
    complete(Network::audience_network, Format::rewarded);
    EXPECT_EQ(loaded_hooks, 1);
    ad.ShowAd();
    settle();
    ASSERT_TRUE(ad.isAdLoaded()) << "ready while on screen";
    clear_log();
    // The parentheses are needed: a call binds tighter than .*, so the member pointer has to be
    // applied to the simulator first.
    ASSERT_TRUE((sim().*c.end)());
    settle();
    EXPECT_FALSE(ad.isAdLoaded());
    EXPECT_EQ(completed_hooks, c.completed);
    EXPECT_EQ(messages(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, AudienceNetworkRewardedTest,
    ::testing::Values(
        EndingCase{"watched",
                   &ad_sim::AdSim::reward_shown,
                   1,
                   {"Audience Network Rewarded Video Succeed S2S", "Audience Network Rewarded Video Closed"}},
        EndingCase{
            "closed early", &ad_sim::AdSim::close_shown, 0, {"Audience Network Rewarded Video Closed"}},
        EndingCase{"skipped", &ad_sim::AdSim::skip_shown, 0, {"Audience Network Rewarded Video Closed"}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a case name, so the spaces
        // go: "closed early" becomes closedearly.
        std::string n = info.param.name;
        std::erase(n, ' ');
        return n;
    });

// A playback failure logs two lines: the failed one first, then the close, and readiness ends here
// too. No completion hook runs.
TEST_F(AudienceNetworkTest, ARewardedVideoThatFailsToPlayEarnsNothing) {
    AudienceNetworkRewarded ad;
    ad.Initialize("p-rewarded", "", Consent::Granted);
    ad.LoadAd();
    complete(Network::audience_network, Format::rewarded);
    ad.ShowAd();
    settle();
    clear_log();
    ASSERT_TRUE(sim().fail_shown("The video could not be played"));
    settle();
    EXPECT_EQ(completed_hooks, 0);
    EXPECT_FALSE(ad.isAdLoaded());
    EXPECT_THAT(messages(), ElementsAre("Audience Network Rewarded Video ad failed to finish S2S",
                                        "Audience Network Rewarded Video Closed"));
}

// Screen width, size and position go in; the other fields are the position name and the rectangle
// expected. The height is not listed because it is 50 in every case.
struct BannerCase {
    float screenWidth;
    Size size;
    Position position;
    std::string pos;  // the SDK's position name
    double width, xposition, y;
};
void PrintTo(const BannerCase& c, std::ostream* os) {
    *os << "screen " << c.screenWidth << " size " << static_cast<int>(c.size) << " position "
        << static_cast<int>(c.position);
}
class AudienceNetworkPlacementTest : public SdkWorld, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(AudienceNetworkPlacementTest, TheLoadedBannerIsPlacedByPositionSizeAndScreenWidth) {
    const auto& c = GetParam();
    set_screen(c.screenWidth, 1920);
    AudienceNetworkBanner banner;
    banner.Initialize("p-banner", "", Consent::Granted);
    banner.LoadAd(c.size, c.position);
    complete(Network::audience_network, Format::banner);
    ASSERT_EQ(sim().shown().size(), 1u);
    const auto shown = sim().shown().front();
    EXPECT_EQ(shown.position, c.pos);
    EXPECT_DOUBLE_EQ(shown.rect.width, c.width);
    EXPECT_DOUBLE_EQ(shown.rect.x, c.xposition);
    EXPECT_DOUBLE_EQ(shown.rect.y, c.y);
    EXPECT_DOUBLE_EQ(shown.rect.height, 50) << "the view is always of the 50-unit height";
    EXPECT_EQ(count_calls(Network::audience_network, "AdView.Create"), 1u);
    EXPECT_THAT(calls(Network::audience_network),
                ::testing::Contains("AdView.Create p-banner size=BANNER_HEIGHT_50"));
}

// Top edge of a banner at the bottom: screen height less view height, 1870. It goes with the
// height of 1920 set in the test above and must change with it.
constexpr double kBottom = 1920 - 50;
// For a 320-wide banner the expected x works out as half the screen width less 480 when centred
// and less 320 at the right: 1080 gives 540 - 480 = 60 and 540 - 320 = 220. At 1081 the half is
// still 540, where 540.5 would give 60.5. The SmartBanner on the 320 screen gets 160 - 320 = -160.
// An unknown position yields CUSTOM with zeros; an unknown size keeps TOP but has no width.
INSTANTIATE_TEST_SUITE_P(
    Placements, AudienceNetworkPlacementTest,
    ::testing::Values(BannerCase{1080, Size::Banner, Position::Top_Center, "TOP", 320, 60, 0},
                      BannerCase{1080, Size::Banner, Position::Top_Right, "TOP", 320, 220, 0},
                      BannerCase{1080, Size::Banner, Position::Top_Left, "TOP", 320, 0, 0},
                      BannerCase{1080, Size::Banner, Position::Bottom_Center, "BOTTOM", 320, 60, kBottom},
                      BannerCase{1080, Size::Banner, Position::Bottom_Right, "BOTTOM", 320, 220, kBottom},
                      BannerCase{1080, Size::Banner, Position::Bottom_Left, "BOTTOM", 320, 0, kBottom},
                      BannerCase{1080, Size::SmartBanner, Position::Top_Center, "TOP", 1080, 0, 0},
                      BannerCase{1080, Size::SmartBanner, Position::Top_Right, "TOP", 1080, 0, 0},
                      BannerCase{1080, Size::SmartBanner, Position::Top_Left, "TOP", 1080, 0, 0},
                      BannerCase{1080, Size::SmartBanner, Position::Bottom_Center, "BOTTOM", 1080, 0,
                                 kBottom},
                      BannerCase{1080, Size::SmartBanner, Position::Bottom_Right, "BOTTOM", 1080, 0, kBottom},
                      BannerCase{1080, Size::SmartBanner, Position::Bottom_Left, "BOTTOM", 1080, 0, kBottom},
                      // The screen width is halved with integer division.
                      BannerCase{1081, Size::Banner, Position::Top_Center, "TOP", 320, 60, 0},
                      BannerCase{1081, Size::Banner, Position::Bottom_Right, "BOTTOM", 320, 220, kBottom},
                      // A SmartBanner as wide as a Banner is placed like one.
                      BannerCase{320, Size::SmartBanner, Position::Top_Right, "TOP", 320, -160, 0},
                      // Numbers outside the enumerations.
                      BannerCase{1080, Size::Banner, static_cast<Position>(6), "CUSTOM", 0, 0, 0},
                      BannerCase{1080, static_cast<Size>(7), Position::Top_Center, "TOP", 0, 0, 0}));

using AudienceNetworkBannerTest = SdkWorld;

// The screen changes between request and completion. With 1280 the centred banner goes to 640 -
// 480 = 160; the width at the request, 1080, would have given 60. GetAdPosition() also reads the
// current screen, so the right-hand place is 640 - 320 = 320.
TEST_F(AudienceNetworkBannerTest, ThePlacementUsesTheScreenWidthOfTheMomentTheBannerLoads) {
    set_screen(1080, 1920);
    AudienceNetworkBanner banner;
    banner.Initialize("p-banner", "", Consent::Granted);
    banner.LoadAd(Size::Banner, Position::Top_Center);
    set_screen(1280, 720);
    complete(Network::audience_network, Format::banner);
    ASSERT_EQ(sim().shown().size(), 1u);
    EXPECT_DOUBLE_EQ(sim().shown().front().rect.x, 160);
    const auto value = banner.GetAdPosition(Position::Bottom_Right);
    EXPECT_EQ(value.pos, audience_network_sdk::AdPosition::BOTTOM);
    EXPECT_DOUBLE_EQ(value.width, 320);
    EXPECT_DOUBLE_EQ(value.xposition, 320);
}

// The first dispose comes from the second load, the other from HideAd(). A single loaded line in
// the log shows that the first view did not answer.
TEST_F(AudienceNetworkBannerTest, ASecondLoadWithoutAHideDisposesOfTheFirstView) {
    set_screen(1080, 1920);
    AudienceNetworkBanner banner;
    banner.Initialize("p-banner", "", Consent::Granted);
    banner.LoadAd(Size::Banner, Position::Top_Left);
    banner.LoadAd(Size::Banner, Position::Bottom_Right);
    EXPECT_EQ(count_calls(Network::audience_network, "AdView.Dispose"), 1u);
    const auto loads = sim().pending(Network::audience_network, Format::banner);
    ASSERT_EQ(loads.size(), 1u) << "the first view's load went with it";
    sim().complete(loads[0]);
    settle();
    ASSERT_EQ(sim().shown().size(), 1u);
    EXPECT_EQ(sim().shown().front().position, "BOTTOM");
    // Half of 1080 less 320, the right-hand place: the second request decides, where the first
    // would have given 0.
    EXPECT_DOUBLE_EQ(sim().shown().front().rect.x, 220);
    EXPECT_THAT(messages(),
                ElementsAre("Audience Network Banner Loaded", "Audience Network Banner Impression Logged"));

    banner.HideAd();
    EXPECT_TRUE(sim().shown().empty());
    EXPECT_EQ(count_calls(Network::audience_network, "AdView.Dispose"), 2u);
}

TEST_F(AudienceNetworkBannerTest, AHideBeforeTheLoadDisposesTheViewAndDetachesItsCallbacks) {
    AudienceNetworkBanner banner;
    banner.HideAd();  // nothing requested yet: nothing to hide
    banner.Initialize("p-banner", "", Consent::Granted);
    banner.LoadAd(Size::Banner, Position::Top_Center);
    // Taken before the hide so that the disposed view's load can still be completed; were its
    // callbacks still attached, that would put a loaded line in the log.
    const auto load = pending_one(Network::audience_network, Format::banner);
    banner.HideAd();
    // The HideAd() before Initialize() must not dispose of anything, so the count is one, not two.
    EXPECT_EQ(count_calls(Network::audience_network, "AdView.Dispose"), 1u);
    sim().complete(load);
    settle(10);
    EXPECT_TRUE(sim().shown().empty());
    EXPECT_TRUE(messages().empty());
}

// The click comes after the loaded and impression lines are cleared and must add exactly one line;
// the AdMob banner gives three for the same click.
TEST_F(AudienceNetworkBannerTest, AClickOnTheBannerIsLogged) {
    AudienceNetworkBanner banner;
    banner.Initialize("p-banner", "", Consent::Granted);
    banner.LoadAd(Size::Banner, Position::Top_Center);
    complete(Network::audience_network, Format::banner);
    clear_log();
    ASSERT_TRUE(sim().click(sim().shown().front()));
    settle();
    EXPECT_THAT(messages(), ElementsAre("Audience Network Banner Clicked"));
}

}  // namespace
}  // namespace adapters_test
