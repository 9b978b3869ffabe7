// The Orbel adapters on the simulated Orbel SDK, one process-wide service addressed by placement id.
#include <gtest/gtest.h>

#include "ads/adapters/orbel/OrbelBanner.h"
#include "ads/adapters/orbel/OrbelInterstitial.h"
#include "ads/adapters/orbel/OrbelRewarded.h"
#include "sdk_world.h"

namespace adapters_test {
namespace {

using namespace Quillon::Adpater::OrbelAds;
using Quillon::Base::NetworkType;
using Consent = NetworkType::Consent;
using Position = NetworkType::BannerPosition;
using Size = NetworkType::BannerSize;
using orbel_sdk::ShowResult;
using ::testing::ElementsAre;

constexpr const char* kGameId = "4815162";

class OrbelTest : public SdkWorld {
  protected:
    // The base set-up has to run first, since the configuration asset is filled in afterwards. The
    // adapters read their placements at Initialize, so the ids must be in place before a test
    // calls it. They run game, interstitial, banner, rewarded, and all differ, so a mix-up between
    // formats shows in the recorded calls.
    void SetUp() override {
        SdkWorld::SetUp();
        asset->adIds.orbelAdsIds = {kGameId, "inter-7", "strip-3", "reward-9"};
    }
};

struct ConsentCase {
    Consent consent;
    // Empty when the SDK must be told nothing about consent.
    std::vector<std::string> metadata;  // "category: key=value" of each record
};
void PrintTo(const ConsentCase& c, std::ostream* os) {
    *os << "consent " << static_cast<int>(c.consent);
}
class OrbelConsentTest : public OrbelTest, public ::testing::WithParamInterface<ConsentCase> {};

// Flattens the metadata records to text, so that a whole list compares in one step: category
// "gdpr" with the pair consent=true becomes "gdpr: consent=true".
std::vector<std::string> Records(const ad_sim::AdSim& sim) {
    std::vector<std::string> out;
    for (const auto& r : sim.orbel_metadata())
        out.push_back(r.category + ": " + ad_sim::join_pairs(r.values));
    return out;
}

// The banner comes first, so its consent is the one that counts. The other two bring Granted and
// Revoked, so for any parameter at least one of them differs from it, and a second hand-over would
// add a record to the list.
TEST_P(OrbelConsentTest, TheFirstAdapterStartsTheSdkAndHandsItTheConsentOnce) {
    OrbelBanner banner;
    OrbelInterstitial interstitial;
    OrbelRewarded rewarded;
    banner.Initialize("", kGameId, GetParam().consent);
    // Later adapters find the SDK running and pass nothing, whatever their consent.
    interstitial.Initialize("", kGameId, Consent::Granted);
    rewarded.Initialize("", kGameId, Consent::Revoked);
    EXPECT_TRUE(sim().orbel_initialized());
    EXPECT_EQ(sim().orbel_game_id(), kGameId);
    EXPECT_EQ(count_calls(Network::orbel, "OrbelAds.Initialize"), 1u);
    EXPECT_EQ(Records(sim()), GetParam().metadata);
}

// Default consent sends no record at all, which is not the same as sending false. The cast value 7
// stands for a number outside the named choices and is likewise expected to send nothing.
INSTANTIATE_TEST_SUITE_P(Consents, OrbelConsentTest,
                         ::testing::Values(ConsentCase{Consent::Granted, {"gdpr: consent=true"}},
                                           ConsentCase{Consent::Revoked, {"gdpr: consent=false"}},
                                           ConsentCase{Consent::Default, {}},
                                           ConsentCase{static_cast<Consent>(7), {}}));

// The id argument is "ignored" for all three, so that text would turn up in the calls if an
// adapter used it.
TEST_F(OrbelTest, EachAdapterTakesItsPlacementFromTheConfigurationNotFromItsId) {
    OrbelInterstitial interstitial;
    OrbelRewarded rewarded;
    OrbelBanner banner;
    interstitial.Initialize("ignored", kGameId, Consent::Default);
    rewarded.Initialize("ignored", kGameId, Consent::Default);
    banner.Initialize("ignored", kGameId, Consent::Default);
    asset->adIds.orbelAdsIds.InterstitialPlacementID = "changed";  // read at Initialize only
    // Drops the calls made during Initialize, so the list below starts with the first load.
    sim().clear_calls();
    interstitial.LoadAd();
    rewarded.LoadAd();
    banner.LoadAd(Size::Banner, Position::Bottom_Center);
    // The interstitial still loads "inter-7" although the configuration now says "changed". The
    // banner makes two calls, because its position is set separately and ahead of the load.
    EXPECT_THAT(calls(Network::orbel),
                ElementsAre("OrbelAds.Load inter-7", "OrbelAds.Load reward-9",
                            "Banner.SetPosition position=bottom-centre", "Banner.Load strip-3"));
}

using OrbelInterstitialTest = OrbelTest;

// Both isAdLoaded and ShowAd go through the readiness query, and one query costs two IsReady calls
// but writes one log line. The counts below follow from that.
TEST_F(OrbelInterstitialTest, EveryReadinessQueryAsksTheSdkTwiceAndLogsOnce) {
    OrbelInterstitial ad;
    ad.Initialize("", kGameId, Consent::Default);
    sim().clear_calls();
    EXPECT_FALSE(ad.isAdLoaded());
    ad.ShowAd();
    // Two queries, one from isAdLoaded and one from ShowAd, at two IsReady calls each. With
    // nothing loaded, ShowAd stops there.
    EXPECT_EQ(count_calls(Network::orbel, "OrbelAds.IsReady"), 4u);
    EXPECT_EQ(count_calls(Network::orbel, "OrbelAds.Show"), 0u);

    ad.LoadAd();
    complete(Network::orbel, Format::interstitial);
    sim().clear_calls();
    ASSERT_TRUE(ad.isAdLoaded());  // the mediation's question
    ad.ShowAd();                   // and the adapter's own
    // The same four questions come first, and the show request follows only after the adapter's
    // own query has succeeded.
    EXPECT_THAT(calls(Network::orbel),
                ElementsAre("OrbelAds.IsReady inter-7", "OrbelAds.IsReady inter-7",
                            "OrbelAds.IsReady inter-7", "OrbelAds.IsReady inter-7", "OrbelAds.Show inter-7"));
    EXPECT_FALSE(ad.isAdLoaded()) << "the SDK's ad is used up by the show";
    // The log was not cleared along with the calls, so it covers the whole test: two queries
    // before the load, two after it and one after the show make five lines. The completed load
    // adds none itself.
    EXPECT_THAT(messages(),
                ElementsAre("Orbel Ads Interstitial not Loaded", "Orbel Ads Interstitial not Loaded",
                            "Orbel Ads Interstitial Loaded", "Orbel Ads Interstitial Loaded",
                            "Orbel Ads Interstitial not Loaded"));
}

using OrbelRewardedTest = OrbelTest;

// The interstitial starts the SDK, so the rewarded adapter meets a running one and must register
// as listener all the same. The count of 1 also shows that the interstitial registers none.
TEST_F(OrbelRewardedTest, ItListensEvenWhenTheSdkIsRunningAndStopsWhenItGoes) {
    OrbelInterstitial interstitial;
    interstitial.Initialize("", kGameId, Consent::Default);
    {
        // The inner scope destroys the adapter, and its destruction must take the listener off the
        // SDK. A listener left behind would be notified through a dead object.
        OrbelRewarded rewarded;
        rewarded.Initialize("", kGameId, Consent::Default);
        EXPECT_EQ(sim().orbel_listener_count(), 1u);
    }
    EXPECT_EQ(sim().orbel_listener_count(), 0u);
}

TEST_F(OrbelRewardedTest, AFinishedVideoClearsReadinessAsksForTheNextAndRewardsInThatOrder) {
    OrbelRewarded ad;
    ad.Initialize("", kGameId, Consent::Default);
    // Both start at the opposite of what is expected at the end, so a hook that never runs fails
    // the test too.
    bool readyAtReward = true;
    size_t loadsAtReward = 0;
    // Takes a snapshot at the moment of the reward, because looking after the show could not tell
    // in which order the adapter did its steps. The lambda refers to locals of this test, so it is
    // valid only while they live.
    Quillon::Base::RewardedBase::OnAdCompleted.add([&] {
        readyAtReward = ad.isAdLoaded();
        loadsAtReward = sim().pending(Network::orbel, Format::rewarded).size();
    });
    ad.LoadAd();
    complete(Network::orbel, Format::rewarded);
    ASSERT_TRUE(ad.isAdLoaded());
    EXPECT_EQ(loaded_hooks, 1);
    ad.ShowAd();
    settle();
    sim().reward_shown();
    settle();
    EXPECT_EQ(completed_hooks, 1);
    EXPECT_FALSE(readyAtReward);
    EXPECT_EQ(loadsAtReward, 1u) << "the next load is asked for before the reward is raised";
    // The test makes no second LoadAd call. The request completed here is the one the adapter made
    // itself when the video finished.
    complete(Network::orbel, Format::rewarded);
    EXPECT_TRUE(ad.isAdLoaded());
    EXPECT_THAT(messages(), ElementsAre("OrbelAds Rewarded Ad Available", "OrbelAds Rewarded Ad Completed",
                                        "OrbelAds Rewarded Ad Available"));
}

// One notification to an adapter that is ready for its placement "reward-9".
struct NoticeCase {
    const char* name;
    // Calls a listener method on the adapter directly, so a case can give any placement and result
    // without playing an ad through the simulated SDK.
    std::function<void(OrbelRewarded&)> notify;
    bool ready;
    int completed;
    std::vector<std::string> lines;
    size_t loads;  // load requests it made
};
void PrintTo(const NoticeCase& c, std::ostream* os) {
    *os << c.name;
}
class OrbelNoticeTest : public OrbelTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(OrbelNoticeTest, OnlyNoticesForItsOwnPlacementChangeReadinessOrReward) {
    const auto& c = GetParam();
    OrbelRewarded ad;
    ad.Initialize("", kGameId, Consent::Default);
    // Makes the adapter ready without a load. That writes to the log, so log and calls are cleared
    // afterwards and the expectations cover the one notice alone.
    ad.OnOrbelAdsReady("reward-9");
    ASSERT_TRUE(ad.isAdLoaded());
    clear_log();
    sim().clear_calls();
    c.notify(ad);
    EXPECT_EQ(ad.isAdLoaded(), c.ready);
    EXPECT_EQ(completed_hooks, c.completed);
    // Read after isAdLoaded was asked, so an empty list also shows that the rewarded adapter logs
    // nothing on that question, unlike the interstitial.
    EXPECT_EQ(messages(), c.lines);
    EXPECT_EQ(count_calls(Network::orbel, "OrbelAds.Load"), c.loads);
}

// Only a Finished result for "reward-9" clears readiness, rewards and asks for a new load. The
// comparison is case-sensitive, so "Reward-9" counts as another placement. Skipped and Failed are
// logged whatever the placement, while a Finished result for another one passes silently.
INSTANTIATE_TEST_SUITE_P(
    Notices, OrbelNoticeTest,
    ::testing::Values(
        NoticeCase{"FinishedOwn",
                   [](OrbelRewarded& a) { a.OnOrbelAdsDidFinish("reward-9", ShowResult::Finished); },
                   false,
                   1,
                   {"OrbelAds Rewarded Ad Completed"},
                   1},
        NoticeCase{"FinishedOther",
                   [](OrbelRewarded& a) { a.OnOrbelAdsDidFinish("inter-7", ShowResult::Finished); },
                   true,
                   0,
                   {},
                   0},
        NoticeCase{"FinishedOwnOtherCase",
                   [](OrbelRewarded& a) { a.OnOrbelAdsDidFinish("Reward-9", ShowResult::Finished); },
                   true,
                   0,
                   {},
                   0},
        NoticeCase{"SkippedOwn",
                   [](OrbelRewarded& a) { a.OnOrbelAdsDidFinish("reward-9", ShowResult::Skipped); },
                   true,
                   0,
                   {"OrbelAds Rewarded Ad Skipped"},
                   0},
        NoticeCase{"SkippedOther",
                   [](OrbelRewarded& a) { a.OnOrbelAdsDidFinish("inter-7", ShowResult::Skipped); },
                   true,
                   0,
                   {"OrbelAds Rewarded Ad Skipped"},
                   0},
        NoticeCase{"FailedOwn",
                   [](OrbelRewarded& a) { a.OnOrbelAdsDidFinish("reward-9", ShowResult::Failed); },
                   true,
                   0,
                   {"OrbelAds Rewarded Ad Failed to Complete"},
                   0},
        NoticeCase{"FailedOther",
                   [](OrbelRewarded& a) { a.OnOrbelAdsDidFinish("inter-7", ShowResult::Failed); },
                   true,
                   0,
                   {"OrbelAds Rewarded Ad Failed to Complete"},
                   0},
        NoticeCase{"Error",
                   [](OrbelRewarded& a) { a.OnOrbelAdsDidError("Placement is not ready"); },
                   true,
                   0,
                   {"OrbelAds Rewarded Ad Error: Placement is not ready"},
                   0},
        NoticeCase{"Start", [](OrbelRewarded& a) { a.OnOrbelAdsDidStart("reward-9"); }, true, 0, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Both adapters share one SDK service, so the rewarded listener also hears about the
// interstitial's placement. It has to compare the placement id before it takes a ready notice as
// its own.
TEST_F(OrbelRewardedTest, AReadyNoticeForAnotherPlacementDoesNotMakeItReady) {
    OrbelRewarded rewarded;
    OrbelInterstitial interstitial;
    rewarded.Initialize("", kGameId, Consent::Default);
    interstitial.Initialize("", kGameId, Consent::Default);
    interstitial.LoadAd();
    complete(Network::orbel, Format::interstitial);
    EXPECT_TRUE(interstitial.isAdLoaded());
    EXPECT_FALSE(rewarded.isAdLoaded());
    EXPECT_EQ(loaded_hooks, 0);
    // The interstitial's skipped video still reaches the rewarded adapter's log, and rewards nothing.
    interstitial.ShowAd();
    settle();
    sim().skip_shown();
    settle();
    EXPECT_EQ(completed_hooks, 0);
    // Checks for the one line only, since the interstitial's readiness queries write to the same
    // log.
    EXPECT_THAT(messages(), ::testing::Contains("OrbelAds Rewarded Ad Skipped"));
}

struct PositionCase {
    Position position;
    std::string sdk;  // "" : no banner requested
};
void PrintTo(const PositionCase& c, std::ostream* os) {
    *os << "position " << static_cast<int>(c.position);
}
class OrbelBannerPositionTest : public OrbelTest, public ::testing::WithParamInterface<PositionCase> {};

// The order matters because the load call carries only the placement, "strip-3". The position has
// to reach the SDK through the separate call before it.
TEST_P(OrbelBannerPositionTest, TheSdkBannerPositionIsSetBeforeTheLoad) {
    OrbelBanner banner;
    banner.Initialize("", kGameId, Consent::Default);
    sim().clear_calls();
    banner.LoadAd(Size::SmartBanner, GetParam().position);
    // For an unknown position no SDK call is expected at all, not even one to set a position, so
    // the test ends here.
    if (GetParam().sdk.empty()) {
        EXPECT_TRUE(calls(Network::orbel).empty());
        return;
    }
    EXPECT_THAT(calls(Network::orbel),
                ElementsAre("Banner.SetPosition position=" + GetParam().sdk, "Banner.Load strip-3"));
}

// The six named positions map one to one to the SDK's. The cast value 6 matches none of them and
// must request nothing, rather than fall back to some default place.
INSTANTIATE_TEST_SUITE_P(Positions, OrbelBannerPositionTest,
                         ::testing::Values(PositionCase{Position::Top_Center, "top-centre"},
                                           PositionCase{Position::Top_Right, "top-right"},
                                           PositionCase{Position::Top_Left, "top-left"},
                                           PositionCase{Position::Bottom_Center, "bottom-centre"},
                                           PositionCase{Position::Bottom_Right, "bottom-right"},
                                           PositionCase{Position::Bottom_Left, "bottom-left"},
                                           PositionCase{static_cast<Position>(6), ""}));

using OrbelBannerTest = OrbelTest;

// The banner appears once its load completes, with no show call from the test. The click then goes
// through the callbacks handed over with the display.
TEST_F(OrbelBannerTest, ALoadedBannerIsShownWithItsDisplayCallbacks) {
    OrbelBanner banner;
    banner.Initialize("", kGameId, Consent::Default);
    banner.LoadAd(Size::Banner, Position::Top_Right);
    complete(Network::orbel, Format::banner);
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(sim().shown().size(), 1u);
    EXPECT_EQ(sim().shown().front().position, "top-right");
    ASSERT_TRUE(sim().click(sim().shown().front()));
    settle();
    EXPECT_THAT(messages(), ElementsAre("Orbel Ads Banner load successful", "Showing Orbel Ads Banner",
                                        "Orbel Ads Banner Clicked"));
    // The hide takes the callbacks back first, so the SDK's hidden notice finds none.
    clear_log();
    banner.HideAd();
    settle();
    EXPECT_TRUE(sim().shown().empty());
    EXPECT_THAT(calls(Network::orbel), ::testing::Contains("Banner.Hide destroy=true"));
    EXPECT_TRUE(messages().empty());
}

// Covers a hide with nothing requested, even before Initialize, and a hide that overtakes a load
// still under way.
TEST_F(OrbelBannerTest, AHideRightAfterTheLoadHidesTheBannerWithoutFailing) {
    OrbelBanner banner;
    banner.HideAd();  // nothing requested yet
    banner.Initialize("", kGameId, Consent::Default);
    banner.LoadAd(Size::Banner, Position::Bottom_Center);
    // The request is kept before the hide, so the test can answer it afterwards and play a load
    // that completes too late.
    const auto load = pending_one(Network::orbel, Format::banner);
    banner.HideAd();
    // Both hides reach the SDK, including the one made before anything was requested.
    EXPECT_EQ(count_calls(Network::orbel, "Banner.Hide"), 2u);
    sim().complete(load);
    // Gives the late completion time to take effect. The banner must stay off the screen, and
    // neither the load nor the display may be logged.
    settle(10);
    EXPECT_TRUE(sim().shown().empty());
    EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace adapters_test
