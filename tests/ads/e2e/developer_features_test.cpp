// The mediation's optional features on the ten adapters over the simulated SDKs: retries with
// back-off, load time-outs, banner fail-over, interstitial pacing, readiness, events, statistics, test
// mode and the debugger's read-out. Fill, latency and errors come from the simulation's settings; a
// test that needs an exact order answers loads itself through the control API.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "ads/adapters/RewardedBase.h"
#include "ads/mediation/NetworkInitialization.h"
#include "ads/mediation/QuillonAdsMediation.h"
#include "ads/mediation/base/AdSequence.h"
#include "ads/mediation/base/QuillonAdsData.h"
#include "platform/sdk/common/ad_sim.h"
#include "support/mediation.h"
#include "support/world.h"

namespace ads_e2e_test {
namespace {

using ad_sim::Format;
using ad_sim::Network;
using Quillon::AdEventInfo;
using Quillon::AdEventType;
using Quillon::AdState;
using Quillon::QuillonAdsMediation;
using Quillon::Base::NetworkInitialization;
using Quillon::Base::RewardedBase;
using Quillon::SO::AdSequence;

// One screen; `extra` adds top-level fields.
std::string config(const std::string& extra, const std::string& screen) {
    // The comma follows extra only when there is one, as JSON allows no empty member. An empty
    // extra gives the logType followed directly by the sequence. The log level is Full because
    // several tests read the log.
    return R"({"logType": "Full", )" + extra + (extra.empty() ? "" : ", ") + R"("sequence": [)" + screen +
           "]}";
}

// AdMob is asked first in each format and Audience Network is the last resort. Only the banner
// lists a second network, which lets the fail-over test watch all three being tried in turn.
const char* const kAdmobFirst = R"({
    "interstitial": { "sequence": ["Admob"], "failOver": "AudienceNetwork" },
    "rewarded": { "sequence": ["Admob"], "failOver": "AudienceNetwork",
                  "rewardType": "coins", "rewardAmount": 50 },
    "banner": { "BannerSize": "Banner", "bannerPosition": "Bottom_Center",
                "sequence": ["Admob", "Orbel"], "failOver": "AudienceNetwork" } })";

class DeveloperFeatures : public ::testing::Test {
  protected:
    void TearDown() override {
        QuillonAdsMediation::SetWallClock(nullptr);
        world.reset();
        testing_support::reset_mediation();
    }
    // A world whose networks fill by `settings`, with the mediation of the asset started.
    void start(const std::string& json, const ad_sim::Settings& settings = quick(),
               const std::filesystem::path& settings_file = {},
               const testing_support::WorldOptions& options = {}) {
        NetworkInitialization::Clear();
        RewardedBase::OnAdLoaded.clear();
        RewardedBase::OnAdCompleted.clear();
        auto asset = AdSequence::Parse(json, "ads.json");
        ASSERT_TRUE(asset) << asset.message();
        AdSequence::SetInstance(*asset);
        world.reset();
        world = std::make_unique<testing_support::World>(options);
        sim().set_settings(settings);
        if (!settings_file.empty()) {
            ASSERT_TRUE(sim().load_settings(settings_file));
        }
        ASSERT_EQ(world->load_fixture("ads_mediation_scene"), "");
        m = QuillonAdsMediation::Instance();
        ASSERT_TRUE(m && m->IsInitialized());
    }
    static ad_sim::Settings quick() {
        ad_sim::Settings s;
        for (Network n : {Network::admob, Network::audience_network, Network::orbel})
            for (Format f : {Format::interstitial, Format::rewarded, Format::banner, Format::native})
                s.of(n, f).latency = 0.1;
        s.auto_close = 0.5;
        return s;
    }
    ad_sim::AdSim& sim() { return world->engine().module<ad_sim::AdSim>(); }
    size_t count(Network n, const std::string& op) const {
        const auto& calls = world->engine().module<ad_sim::AdSim>().calls();
        return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const ad_sim::SdkCall& c) {
            return c.network == n && c.operation == op;
        }));
    }
    std::vector<Network> on_screen(Format f) {
        std::vector<Network> out;
        for (const auto& ad : sim().shown())
            if (ad.format == f) out.push_back(ad.network);
        return out;
    }
    const Quillon::WatchedAdapter& watched(int adType) const {
        for (const auto& w : m->Watched())
            if (w.adType == adType) return w;
        ADD_FAILURE() << "not watched: " << adType;
        static const Quillon::WatchedAdapter none;
        return none;
    }
    // Steps frame by frame for `seconds` and gives the unscaled times at which `op` was called.
    std::vector<double> call_times(Network n, const std::string& op, double seconds) {
        std::vector<double> out;
        size_t seen = count(n, op);
        const double end = world->engine().clock().unscaled_time + seconds;
        while (world->engine().clock().unscaled_time < end) {
            world->step();
            for (size_t now = count(n, op); seen < now; ++seen)
                out.push_back(world->engine().clock().unscaled_time);
        }
        return out;
    }

    // The player leaves the game for two seconds, comes back and plays three frames.
    void away_and_back() {
        world->engine().app().focused = false;
        world->step_seconds(2);
        world->engine().app().focused = true;
        world->step(3);
    }

    std::unique_ptr<testing_support::World> world;
    QuillonAdsMediation* m = nullptr;
};

TEST_F(DeveloperFeatures, AFailingNetworkIsRetriedWithGrowingDelaysThenSucceeds) {
    ad_sim::Settings s = quick();
    s.of(Network::admob, Format::interstitial).fill = 0;  // no fill until the test says otherwise
    start(
        config(R"("loadRetry": {"firstDelay": 1, "factor": 2, "maxDelay": 30, "maxTries": 4, "jitter": 0.2})",
               kAdmobFirst),
        s);
    // The scene's own load and its first two retries fail; the third retry finds an ad.
    const auto times = call_times(Network::admob, "InterstitialAd.LoadAd", 4.5);
    // With the largest jitter the second retry comes at 0.1 + 1.2 + 0.1 + 2.4 = 3.8 s, and with
    // the smallest the third comes no earlier than 0.1 + 0.8 + 0.1 + 1.6 + 0.1 + 3.2 = 5.9 s. The
    // 4.5 s window therefore holds exactly two for any jitter.
    ASSERT_EQ(times.size(), 2u) << "two retries within 4.5 s";
    // This changes the running simulation, so the retry still to come gets an ad.
    sim().settings().of(Network::admob, Format::interstitial).fill = 1;
    const auto later = call_times(Network::admob, "InterstitialAd.LoadAd", 6);
    ASSERT_EQ(later.size(), 1u);
    // Each gap is the latency (0.1 s) and the delay: 1 s, then 2 s, then 4 s, each within +-20 %.
    const double gap1 = times[1] - times[0], gap2 = later[0] - times[1];
    // The tolerance is 20 % of the delay, 0.4 s here and 0.8 s on the next line, plus 0.05 s
    // because calls are seen only at frame ends.
    EXPECT_NEAR(gap1, 0.1 + 2, 0.45);
    EXPECT_NEAR(gap2, 0.1 + 4, 0.85);
    EXPECT_GT(gap2, gap1);
    // The retry was only just seen being issued at the end of its window at worst; this gives its
    // answer time to arrive.
    world->step_seconds(0.5);
    EXPECT_TRUE(m->IsInterstitialReady(0));
    EXPECT_EQ(watched(0).state, AdState::Ready);
    EXPECT_EQ(watched(0).retries, 0) << "a fill ends the round";
    // No further loads once one succeeded.
    EXPECT_TRUE(call_times(Network::admob, "InterstitialAd.LoadAd", 60).empty());
    size_t retry_lines = 0;
    for (const auto& t : world->log().texts())
        if (t.find("Admob interstitial load failed; retry") != std::string::npos) ++retry_lines;
    // The scene's load and two retries failed, and each failure announced one retry. The third
    // retry succeeded and announced none, although maxTries would allow a fourth.
    EXPECT_EQ(retry_lines, 3u);
}

TEST_F(DeveloperFeatures, RetriesStopAtTheirLimitWhileTheGameIsPausedOrAwayAndRestartAtASceneLoad) {
    ad_sim::Settings s = quick();
    s.of(Network::admob, Format::interstitial).fill = 0;
    start(config(R"("loadRetry": {"firstDelay": 1, "factor": 1, "maxTries": 2, "jitter": 0})", kAdmobFirst),
          s);
    // A factor of 1 keeps the delay at 1 s, so the retries come at about 1.1 s and 2.2 s. The rest
    // of the 10 s shows that no third one follows.
    EXPECT_EQ(call_times(Network::admob, "InterstitialAd.LoadAd", 10).size(), 2u) << "two retries, no more";

    // The scene's own load is issued inside this call, before call_times starts counting, so only
    // retries appear in the windows below.
    ASSERT_EQ(world->load_fixture("ads_empty_scene"), "");  // a new round
    world->engine().clock().scale = 0.000001f;              // the game's pause
    EXPECT_TRUE(call_times(Network::admob, "InterstitialAd.LoadAd", 5).empty()) << "no retry while paused";
    world->engine().clock().scale = 1;
    world->engine().app().focused = false;  // the player switched away from the window
    EXPECT_TRUE(call_times(Network::admob, "InterstitialAd.LoadAd", 5).empty()) << "no retry while away";
    world->engine().app().focused = true;
    // Both retries are still owed: the time spent paused and away used up none of them.
    EXPECT_EQ(call_times(Network::admob, "InterstitialAd.LoadAd", 5).size(), 2u);
}

TEST_F(DeveloperFeatures, ALoadThatNeverAnswersTimesOutAndCountsAsFailed) {
    // Settings as --ad-sim reads them: Audience Network's interstitial answers after an hour.
    testing_support::TempDir dir;
    // Going through a file also tests the settings reader, which the other tests bypass.
    const auto file = dir.path() / "sim.json";
    std::ofstream(file) << R"({"audience_network": {"interstitial": {"latency": 3600}},
                               "admob": {"interstitial": {"latency": 0.1}}, "auto_close": 0.5})";
    start(config(R"("loadTimeout": 2, "loadRetry": {"firstDelay": 1, "maxTries": 1, "jitter": 0})",
                 kAdmobFirst),
          quick(), file);
    // At 1.5 s the load is still inside its 2 s limit; one second later, at 2.5 s, it is past it.
    world->step_seconds(1.5);
    EXPECT_EQ(watched(2).state, AdState::Loading);
    world->step_seconds(1.0);
    EXPECT_EQ(watched(2).state, AdState::Failed);
    EXPECT_EQ(watched(2).lastError, "the load timed out after 2 s");
    // A time-out counts as an error and not as a missing fill.
    EXPECT_EQ(watched(2).stats.errors, 1);
    // The retry after the time-out asks again.
    EXPECT_EQ(call_times(Network::audience_network, "InterstitialAd.LoadAd", 1.5).size(), 1u);
    EXPECT_EQ(watched(0).state, AdState::Ready) << "AdMob answered in time";
}

TEST_F(DeveloperFeatures, AFailedBannerFallsToTheNextListedNetworkThenTheFailOver) {
    ad_sim::Settings s = quick();
    // The two networks fail in different ways, no fill for AdMob and an error for Orbel. Both must
    // move the banner on, and the statistics below must tell them apart.
    s.of(Network::admob, Format::banner).fill = 0;
    s.of(Network::orbel, Format::banner).error_rate = 1;
    start(config(R"("bannerFailOver": true)", kAdmobFirst), s);
    m->ShowBanner(0);
    // Three loads of 0.1 s follow one another here, as each network is asked only after the one
    // before it has failed.
    world->step_seconds(1.0);
    EXPECT_EQ(count(Network::admob, "BannerView.LoadAd"), 1u);
    EXPECT_EQ(count(Network::orbel, "Banner.Load"), 1u);
    EXPECT_EQ(on_screen(Format::banner), std::vector<Network>{Network::audience_network});
    EXPECT_EQ(watched(20).stats.noFills, 1);
    EXPECT_EQ(watched(21).stats.errors, 1);
    // HideBanner reaches the network that showed it.
    m->HideBanner();
    world->step();
    EXPECT_TRUE(on_screen(Format::banner).empty());

    // When the first network fills, no other is asked.
    sim().settings().of(Network::admob, Format::banner).fill = 1;
    m->ShowBanner(0);
    world->step_seconds(1.0);
    EXPECT_EQ(on_screen(Format::banner), std::vector<Network>{Network::admob});
    // The count is still the one from the first round, so Orbel was not asked again.
    EXPECT_EQ(count(Network::orbel, "Banner.Load"), 1u);
}

TEST_F(DeveloperFeatures, WithoutTheFieldAFailedBannerStaysAtItsFirstNetwork) {
    ad_sim::Settings s = quick();
    s.of(Network::admob, Format::banner).fill = 0;
    start(config("", kAdmobFirst), s);
    m->ShowBanner(0);
    world->step_seconds(1.0);
    // Same AdMob failure as above, but without bannerFailOver in the asset neither Orbel nor the
    // failOver network may take over.
    EXPECT_EQ(count(Network::orbel, "Banner.Load"), 0u);
    EXPECT_TRUE(on_screen(Format::banner).empty());
}

TEST_F(DeveloperFeatures, APacedOutInterstitialIsNotShownAndOneAfterTheIntervalIs) {
    start(config(R"("interstitialPacing": {"minInterval": 45})", kAdmobFirst));
    world->step_seconds(0.5);
    auto pacing = [&] { return world->engine().dump_state()["ads"]["pacing"]; };
    auto next = [&] { return world->engine().dump_state()["ads"]["screens"][0]["interstitial"]["next"]; };
    EXPECT_EQ(pacing()["pacedOut"], nullptr) << "nothing refused yet";
    EXPECT_EQ(next(), "Admob");
    m->ShowInterstitialAd(0);
    world->step(3);
    EXPECT_EQ(on_screen(Format::interstitial), std::vector<Network>{Network::admob});
    world->step_seconds(1.0);  // closes by itself
    ASSERT_EQ(world->load_fixture("ads_empty_scene"), "");
    world->step_seconds(10);
    EXPECT_FALSE(m->IsInterstitialReady(0)) << "ready, but paced out";
    world->log().clear();
    m->ShowInterstitialAd(0);
    world->step(3);
    EXPECT_TRUE(on_screen(Format::interstitial).empty());
    ASSERT_EQ(world->log().texts().size(), 1u) << ::testing::PrintToString(world->log().texts());
    EXPECT_NE(world->log().texts()[0].find("Interstitial of screen 0 paced out"), std::string::npos);
    EXPECT_EQ(next(), nullptr) << "paced out, whatever is ready";
    EXPECT_EQ(pacing()["pacedOut"]["screen"], 0);
    EXPECT_NE(pacing()["pacedOut"]["reason"].get<std::string>().find("less than 45 s"), std::string::npos);
    // A rewarded video is never paced.
    m->ShowRewardedAd(0);
    world->step(3);
    EXPECT_EQ(on_screen(Format::rewarded), std::vector<Network>{Network::admob});
    world->step_seconds(1.0);

    world->step_seconds(35);
    EXPECT_TRUE(m->IsInterstitialReady(0));
    m->ShowInterstitialAd(0);
    world->step(3);
    EXPECT_EQ(on_screen(Format::interstitial), std::vector<Network>{Network::admob});
}

TEST_F(DeveloperFeatures, TheGracePeriodAndTheSessionCapPaceInterstitialsToo) {
    start(config(R"("interstitialPacing": {"startDelay": 5, "maxPerSession": 1})", kAdmobFirst));
    // One second in, the ad has loaded but the 5 s grace period still runs, so the refusal is due
    // to pacing. The refused show does not use the ad up: the same one appears after five more
    // seconds, with no scene load between.
    world->step_seconds(1.0);
    m->ShowInterstitialAd(0);
    world->step(3);
    EXPECT_TRUE(on_screen(Format::interstitial).empty()) << "within the grace period";
    world->step_seconds(5);
    m->ShowInterstitialAd(0);
    world->step(3);
    EXPECT_EQ(on_screen(Format::interstitial).size(), 1u);
    world->step_seconds(1.0);
    // The new scene brings a second ad, so what stops the next show is the cap of one.
    ASSERT_EQ(world->load_fixture("ads_empty_scene"), "");
    world->step_seconds(1.0);
    m->ShowInterstitialAd(0);
    world->step(3);
    EXPECT_TRUE(on_screen(Format::interstitial).empty()) << "one per session";
    EXPECT_TRUE(
        world->log().contains("Interstitial of screen 0 paced out: 1 shown this session, the most allowed"));
}

TEST_F(DeveloperFeatures, ReadinessFollowsLoadsAndShows) {
    ad_sim::Settings s = quick();
    // Audience Network is the failOver of both formats. If it filled, its ad would keep the screen
    // ready and hide the changes of the AdMob one.
    s.of(Network::audience_network, Format::interstitial).fill = 0;
    s.of(Network::audience_network, Format::rewarded).fill = 0;
    start(config("", kAdmobFirst), s);
    // No frame has been stepped since the start, so no load can have been answered yet.
    EXPECT_FALSE(m->IsInterstitialReady(0)) << "loads pending";
    EXPECT_FALSE(m->IsRewardedReady(0));
    world->step_seconds(0.5);
    EXPECT_TRUE(m->IsInterstitialReady(0));
    EXPECT_TRUE(m->IsRewardedReady(0));
    // A screen index past the end or below zero is answered with false.
    EXPECT_FALSE(m->IsInterstitialReady(1)) << "no such screen";
    EXPECT_FALSE(m->IsInterstitialReady(-1));
    m->ShowInterstitialAd(0);
    m->ShowRewardedAd(0);
    world->step(3);
    EXPECT_FALSE(m->IsInterstitialReady(0)) << "the only ad is on screen";
    // The AdMob rewarded video is used up at its close and asks for its next ad then; the
    // interstitial waits for the next scene.
    sim().settings().of(Network::admob, Format::rewarded).latency = 2;
    world->step_seconds(1.0);
    EXPECT_FALSE(m->IsRewardedReady(0));
    world->step_seconds(2.0);
    EXPECT_TRUE(m->IsRewardedReady(0));
    EXPECT_FALSE(m->IsInterstitialReady(0));
    ASSERT_EQ(world->load_fixture("ads_empty_scene"), "");
    world->step_seconds(0.5);
    EXPECT_TRUE(m->IsInterstitialReady(0));
}

TEST_F(DeveloperFeatures, EventsArriveOnceEachWithTheNetworkFormatAndReward) {
    ad_sim::Settings s = quick();
    // With AdMob empty in both formats, each show has to fall through to the failOver network,
    // whose name the events must then carry.
    s.of(Network::admob, Format::interstitial).fill = 0;
    s.of(Network::admob, Format::rewarded).fill = 0;
    start(config("", kAdmobFirst), s);
    std::vector<AdEventInfo> events;
    m->AddAdEventListener([&](const AdEventInfo& e) { events.push_back(e); });
    world->step_seconds(0.5);

    m->ShowInterstitialAd(0);  // only the failOver network, Audience Network, has one
    world->step(3);
    // The click must come while the ad is up, so only three frames pass before it; the ad closes
    // itself within the second that follows.
    ASSERT_TRUE(sim().click(sim().shown().front()));
    world->step_seconds(1.0);
    m->ShowRewardedAd(0);
    world->step_seconds(1.0);  // watched to the end

    std::vector<std::string> got;
    for (const auto& e : events)
        got.push_back(std::string(Quillon::EventName(e.type)) + " " + e.network + " " + e.format);
    // The full list is compared, which rules out duplicates as well as a wrong order. The reward
    // falls between the show and the close.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "shown AudienceNetwork interstitial", "clicked AudienceNetwork interstitial",
                       "closed AudienceNetwork interstitial", "shown AudienceNetwork rewarded",
                       "rewarded AudienceNetwork rewarded", "closed AudienceNetwork rewarded"}));
    for (const auto& e : events) {
        EXPECT_EQ(e.sceneId, 0);
        EXPECT_FALSE(e.test);
        // The reward is set on all three rewarded events, the show and the close included, so a
        // listener need not wait for the reward event to know it.
        if (e.format == "rewarded") {
            EXPECT_EQ(e.rewardType, "coins");
            EXPECT_EQ(e.rewardAmount, 50);
        }
    }
}

TEST_F(DeveloperFeatures, AFailedShowIsAnEventAndTheOrbelInterstitialReportsOnceWatched) {
    ad_sim::Settings s = quick();
    // The failOver repeats the listed network, so no other one can step in when a show fails.
    start(config("", R"({
        "interstitial": { "sequence": ["Orbel"], "failOver": "Orbel" },
        "rewarded": { "sequence": ["Admob"], "failOver": "Admob" },
        "banner": { "sequence": ["Admob"], "failOver": "Admob" } })"),
          s);
    EXPECT_EQ(sim().orbel_listener_count(), 0u) << "no listener until someone watches";
    std::vector<std::string> got;
    m->AddAdEventListener([&](const AdEventInfo& e) {
        got.push_back(std::string(Quillon::EventName(e.type)) + " " + e.network + " " + e.format);
    });
    // Adding the listener is what registers with Orbel, and it registers once.
    EXPECT_EQ(sim().orbel_listener_count(), 1u);
    world->step_seconds(0.5);
    m->ShowInterstitialAd(0);
    world->step(3);
    // A show that fails after it began still ends with a close. A listener that pauses the game on
    // the show can therefore resume it on the close alone.
    ASSERT_TRUE(sim().fail_shown("the video cannot play"));
    world->step(3);
    m->ShowRewardedAd(0);
    world->step(3);
    ASSERT_TRUE(sim().fail_shown("broken video"));
    world->step(3);
    EXPECT_EQ(got, (std::vector<std::string>{"shown Orbel interstitial", "failed to show Orbel interstitial",
                                             "closed Orbel interstitial", "shown Admob rewarded",
                                             "failed to show Admob rewarded", "closed Admob rewarded"}));
}

TEST_F(DeveloperFeatures, StatisticsCountRequestsFillsNoFillsErrorsLatencyAndShows) {
    ad_sim::Settings s = quick();
    s.of(Network::audience_network, Format::interstitial).fill = 0;
    s.of(Network::orbel, Format::banner).error_rate = 1;
    s.of(Network::admob, Format::interstitial).latency = 0.5;
    start(config("", kAdmobFirst), s);
    world->step_seconds(1.0);
    // Each scene load asks again, even though the first ad was not shown. That makes two requests
    // per interstitial network by the end.
    ASSERT_EQ(world->load_fixture("ads_empty_scene"), "");
    world->step_seconds(1.0);
    m->ShowInterstitialAd(0);
    world->step_seconds(1.0);

    const auto& admob = watched(0).stats;
    EXPECT_EQ(admob.requests, 2);
    EXPECT_EQ(admob.fills, 2);
    // Both counters are zero exactly when their sum is, as they only count upwards.
    EXPECT_EQ(admob.noFills + admob.errors, 0);
    // The mean is the configured 0.5 s, with a margin for answers that are seen only at the next
    // frame.
    EXPECT_NEAR(admob.MeanLatency(), 0.5, 0.05);
    EXPECT_EQ(admob.shows, 1);
    const auto& an = watched(2).stats;
    EXPECT_EQ(an.requests, 2);
    // An empty answer is counted under noFills and leaves the state Failed, with the SDK's text in
    // lastError.
    EXPECT_EQ(an.noFills, 2);
    EXPECT_EQ(an.fills, 0);
    EXPECT_EQ(watched(2).state, AdState::Failed);
    EXPECT_NE(watched(2).lastError.find("No fill"), std::string::npos);

    // The same read-out is the dump's "ads" section, with the entry each screen would serve next.
    const auto dump = world->engine().dump_state();
    ASSERT_TRUE(dump.contains("ads"));
    const auto& ads = dump["ads"];
    EXPECT_EQ(ads["initialized"], true);
    bool found = false;
    for (const auto& a : ads["adapters"]) {
        // The entries are searched by type instead of by position, so the test does not depend on
        // the adapters' order.
        if (a["adType"] != 2) continue;
        found = true;
        EXPECT_EQ(a["network"], "AudienceNetwork");
        EXPECT_EQ(a["format"], "interstitial");
        EXPECT_EQ(a["state"], "failed");
        EXPECT_EQ(a["stats"]["noFills"], 2);
    }
    // Without this the loop would pass silently if type 2 were not in the dump at all.
    EXPECT_TRUE(found);
    EXPECT_EQ(ads["screens"][0]["interstitial"]["next"], nullptr) << "the AdMob ad was shown; none is ready";
    // Rewarded and banner are unaffected by the interstitial that was shown. The banner names its
    // first network although no banner has been shown in this test.
    EXPECT_EQ(ads["screens"][0]["rewarded"]["next"], "Admob");
    EXPECT_EQ(ads["screens"][0]["banner"]["next"], "Admob");
}

TEST_F(DeveloperFeatures, TestModeGivesEveryNetworkItsTestIdsAndMarksShownAds) {
    // The asset brings its own ids, so the test can see what becomes of them: the AdMob one is
    // replaced, while the Audience Network one is kept behind a prefix.
    start(config(R"("testMode": true, "adIds": {"admobIds": {"Interstitial": "ca-app-pub-1111/2222"},
                    "audienceNetworkIds": {"Interstitial": "1_2"}})",
                 kAdmobFirst));
    namespace Data = Quillon::QuillonAdsData;
    EXPECT_EQ(Data::getId(0), "ca-app-pub-3940256099942544/1033173712");
    EXPECT_EQ(Data::getId(2), "IMG_16_9_APP_INSTALL#1_2");
    const auto& calls = sim().calls();
    // The lookups above could be right while the adapter used something else, so the id that
    // reached the SDK is checked too.
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const ad_sim::SdkCall& c) {
        return c.operation == "InterstitialAd.Create" && c.unit == "ca-app-pub-3940256099942544/1033173712";
    }));
    std::vector<AdEventInfo> events;
    m->AddAdEventListener([&](const AdEventInfo& e) { events.push_back(e); });
    world->step_seconds(0.5);
    m->ShowInterstitialAd(0);
    world->step(3);
    // front() on an empty vector is undefined, hence an assertion and not an expectation.
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(events.front().test);
    EXPECT_EQ(world->engine().dump_state()["ads"]["testMode"], true);
}

TEST_F(DeveloperFeatures, AfterACloseWithoutRewardTheAdmobRewardedVideoIsReadyAgainAndServesNext) {
    ad_sim::Settings s = quick();
    // Zero turns the automatic close off. Otherwise the video would run to its end after half a
    // second and give its reward.
    s.auto_close = 0;  // the test closes the videos
    start(config("", kAdmobFirst), s);
    world->step_seconds(0.5);
    m->ShowRewardedAd(0);
    world->step(3);
    ASSERT_EQ(on_screen(Format::rewarded), std::vector<Network>{Network::admob});
    ASSERT_TRUE(sim().close_shown());  // closed before the reward
    // The next ad needs only 0.1 s, so it is ready well within this wait, with no scene load in
    // between.
    world->step_seconds(0.5);
    EXPECT_TRUE(m->IsRewardedReady(0));
    world->log().clear();
    m->ShowRewardedAd(0);
    world->step(3);
    EXPECT_EQ(on_screen(Format::rewarded), std::vector<Network>{Network::admob});
    // Together with the ad on screen this shows that the second show used a fresh ad, not the
    // spent one.
    EXPECT_FALSE(world->log().contains("Admob Rewarded Video fail to show"));
}

TEST_F(DeveloperFeatures, ASecondMediationObjectStandsDownWithoutAnError) {
    start(config("", kAdmobFirst));
    world->log().clear();
    // Loading the scene again brings a second mediation object, while the first one stays in
    // charge.
    ASSERT_EQ(world->load_fixture("ads_mediation_scene"), "");  // its scene again, as gameplay loads do
    world->step();
    // The first object must survive, since the game and this fixture hold pointers to it and its
    // adapters keep their loaded ads.
    EXPECT_EQ(QuillonAdsMediation::Instance(), m);
    EXPECT_EQ(world->engine().find_objects_of_type<QuillonAdsMediation>().size(), 1u);
    for (const auto& e : world->log().entries) EXPECT_NE(e.severity, engine::Severity::error) << e.text;
    EXPECT_FALSE(world->log().contains("already holds"));
}

}  // namespace
}  // namespace ads_e2e_test

namespace ads_e2e_test {
namespace {

const char* const kOrbelFirstBanner = R"({
    "interstitial": { "sequence": ["Admob"], "failOver": "AudienceNetwork" },
    "rewarded": { "sequence": ["Admob"], "failOver": "AudienceNetwork" },
    "banner": { "BannerSize": "Banner", "bannerPosition": "Top_Center",
                "sequence": ["Orbel"], "failOver": "AudienceNetwork" } })";

TEST_F(DeveloperFeatures, ABannerThatTimedOutNeverShowsAndOneBannerAtMostIsOnScreen) {
    ad_sim::Settings s = quick();
    s.of(Network::admob, Format::banner).latency = 3;
    s.of(Network::orbel, Format::banner).latency = 3;
    start(config(R"("loadTimeout": 1, "bannerFailOver": true)", kAdmobFirst), s);
    m->ShowBanner(0);
    size_t most = 0;
    for (int frame = 0; frame < 8 * 60; ++frame) {
        world->step();
        most = std::max(most, on_screen(Format::banner).size());
    }
    EXPECT_EQ(most, 1u);
    EXPECT_EQ(on_screen(Format::banner), std::vector<Network>{Network::audience_network})
        << "the network asked after both time-outs";
    for (int adType : {20, 21}) EXPECT_NE(watched(adType).state, AdState::Showing) << adType;
    m->HideBanner();
    world->step();
    EXPECT_TRUE(on_screen(Format::banner).empty());
}

TEST_F(DeveloperFeatures, OneHideLeavesNoBannerHoweverOftenOneWasShown) {
    start(config("", std::string(kAdmobFirst) + "," + kOrbelFirstBanner));
    struct Case {
        const char* name;
        std::vector<int> screens;  // ShowBanner calls in order, a second apart
        Network last;
    } cases[] = {
        {"the same network twice", {0, 0}, Network::admob},
        {"another network's banner after the first", {0, 1}, Network::orbel},
        {"back to the first network", {1, 0}, Network::admob},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int screen : c.screens) {
            m->ShowBanner(screen);
            world->step_seconds(1);
        }
        EXPECT_EQ(on_screen(Format::banner), std::vector<Network>{c.last});
        m->HideBanner();
        world->step_seconds(1);
        EXPECT_TRUE(on_screen(Format::banner).empty());
    }
}

TEST_F(DeveloperFeatures, ALoadAnsweredAfterItsTimeOutCountsOnceWithItsRealLatency) {
    ad_sim::Settings s = quick();
    s.of(Network::audience_network, Format::interstitial).latency = 3;
    start(config(R"("loadTimeout": 2)", kAdmobFirst), s);
    world->step_seconds(5);
    const auto& stats = watched(2).stats;
    EXPECT_EQ(stats.requests, 1);
    EXPECT_EQ(stats.errors, 1) << "the time-out";
    EXPECT_EQ(stats.fills + stats.noFills + stats.errors, stats.requests);
    EXPECT_NEAR(stats.MeanLatency(), 3, 0.05) << "when the network answered, not the time-out";
    EXPECT_EQ(watched(2).state, AdState::Ready) << "the late ad is kept for the next request";
}

TEST_F(DeveloperFeatures, ARewardReachesItsListenerTheLogAndTheDumpWithItsTypeAndAmount) {
    // Settings as --ad-sim reads them: every player closes the AdMob video before its end.
    testing_support::TempDir dir;
    const auto file = dir.path() / "sim.json";
    std::ofstream(file)
        << R"({"admob": {"rewarded": {"latency": 0.1, "closed_early": 1}}, "auto_close": 0.5})";
    start(config("", kAdmobFirst), quick(), file);
    std::vector<Quillon::Reward> rewards;
    std::vector<AdEventType> events;
    m->AddRewardListener([&](const Quillon::Reward& r) { rewards.push_back(r); });
    m->AddAdEventListener([&](const AdEventInfo& e) { events.push_back(e.type); });
    world->step_seconds(0.5);

    ASSERT_TRUE(m->IsRewardedReady(0));
    m->ShowRewardedAd(0);
    world->step_seconds(1);
    EXPECT_TRUE(rewards.empty()) << "closed early";
    EXPECT_EQ(events, (std::vector<AdEventType>{AdEventType::Shown, AdEventType::Closed}));

    sim().settings().of(Network::admob, Format::rewarded).closed_early = 0;
    world->step_seconds(0.5);
    m->ShowRewardedAd(0);
    world->step_seconds(1);
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].type, "coins");
    EXPECT_EQ(rewards[0].amount, 50);
    EXPECT_EQ(rewards[0].sceneId, 0);
    EXPECT_EQ(rewards[0].network, "Admob");
    EXPECT_TRUE(world->log().contains("Reward earned: 50 coins (screen 0, Admob)"));
    const auto dump = world->engine().dump_state()["ads"]["rewards"];
    ASSERT_EQ(dump.size(), 1u);
    EXPECT_EQ(dump[0]["type"], "coins");
    EXPECT_EQ(dump[0]["amount"], 50);
}

TEST_F(DeveloperFeatures, EveryShownAdIsAPaidImpressionCountedForItsScreen) {
    ad_sim::Settings s = quick();
    s.of(Network::admob, Format::interstitial).ecpm = 12;
    s.of(Network::admob, Format::banner).ecpm = 0.5;
    start(config("", kAdmobFirst), s);
    std::vector<AdEventInfo> paid;
    m->AddImpressionListener([&](const AdEventInfo& e) { paid.push_back(e); });
    world->step_seconds(0.5);
    m->ShowInterstitialAd(0);
    world->step_seconds(1);
    m->ShowBanner(0);
    world->step_seconds(1);

    ASSERT_EQ(paid.size(), 2u);
    EXPECT_EQ(paid[0].type, AdEventType::Paid);
    EXPECT_EQ(paid[0].network, "Admob");
    EXPECT_EQ(paid[0].format, "interstitial");
    EXPECT_EQ(paid[0].sceneId, 0);
    EXPECT_EQ(paid[0].placement, "ca-app-pub-3940256099942544/1033173712");
    EXPECT_DOUBLE_EQ(paid[0].value, 0.012);
    EXPECT_EQ(paid[0].currency, "USD");
    EXPECT_EQ(paid[0].precision, "estimated");
    EXPECT_EQ(paid[1].format, "banner");
    EXPECT_EQ(paid[1].sceneId, 0);
    EXPECT_DOUBLE_EQ(paid[1].value, 0.0005);

    const auto screen = world->engine().dump_state()["ads"]["screens"][0]["stats"];
    EXPECT_EQ(screen["requests"], 2);
    EXPECT_EQ(screen["fills"], 2);
    EXPECT_EQ(screen["shows"], 2);
    EXPECT_DOUBLE_EQ(screen["revenue"].get<double>(), 0.0125);
    EXPECT_DOUBLE_EQ(watched(0).stats.revenue, 0.012);
    EXPECT_DOUBLE_EQ(*watched(0).stats.ObservedEcpm(), 12);
}

TEST_F(DeveloperFeatures, TheWaterfallByObservedEcpmAsksTheBestPayingNetworkFirst) {
    for (bool byEcpm : {false, true}) {
        SCOPED_TRACE(byEcpm ? "by eCPM" : "in list order");
        ad_sim::Settings s = quick();
        s.of(Network::admob, Format::interstitial).fill = 0;
        s.of(Network::admob, Format::interstitial).ecpm = 5;
        s.of(Network::audience_network, Format::interstitial).ecpm = 30;
        start(config(byEcpm ? R"("waterfallByEcpm": true)" : "", R"({
            "interstitial": { "sequence": ["Admob", "AudienceNetwork"], "failOver": "Orbel" },
            "rewarded": { "sequence": ["Admob"], "failOver": "Orbel" },
            "banner": { "sequence": ["Admob"], "failOver": "Orbel" } })"),
              s);
        world->step_seconds(0.5);
        m->ShowInterstitialAd(0);  // only Audience Network has one: its eCPM is now known
        world->step_seconds(1);
        sim().settings().of(Network::admob, Format::interstitial).fill = 1;
        ASSERT_EQ(world->load_fixture("ads_empty_scene"), "");
        world->step_seconds(0.5);
        m->ShowInterstitialAd(0);
        world->step(3);
        EXPECT_EQ(on_screen(Format::interstitial),
                  std::vector<Network>{byEcpm ? Network::audience_network : Network::admob});
        world->step_seconds(1);
    }
}

TEST_F(DeveloperFeatures, AScreensCapsCountItsAdsPerSessionAndPerDayInTheSaves) {
    int64_t now = 20000 * 86400 + 3600;  // an hour into a day
    QuillonAdsMediation::SetWallClock([&] { return now; });
    testing_support::TempDir dir;
    testing_support::WorldOptions options;
    options.prefs_path = dir.path() / "prefs.json";
    const std::string screen = R"({
        "interstitial": { "sequence": ["Admob"], "failOver": "AudienceNetwork", "cap": {"perSession": 2, "perDay": 3} },
        "rewarded": { "sequence": ["Admob"], "failOver": "AudienceNetwork", "cap": {"perSession": 1} },
        "banner": { "sequence": ["Admob"], "failOver": "Orbel" } })";
    // Each show a second apart, the ads closing by themselves; how many of `tries` reached the screen.
    auto shows = [&](int tries) {
        int shown = 0;
        for (int i = 0; i < tries; ++i) {
            m->ShowInterstitialAd(0);
            world->step(3);
            shown += !on_screen(Format::interstitial).empty();
            world->step_seconds(1);
            EXPECT_EQ(world->load_fixture("ads_empty_scene"), "");  // a new load for the next try
            world->step_seconds(0.5);
        }
        return shown;
    };
    start(config("", screen), quick(), {}, options);
    world->step_seconds(0.5);
    EXPECT_EQ(shows(3), 2) << "two a session";
    EXPECT_TRUE(
        world->log().contains("Interstitial of screen 0 capped: 2 shown this session, the most allowed"));
    EXPECT_FALSE(m->IsInterstitialReady(0));
    m->ShowRewardedAd(0);
    world->step_seconds(1);
    EXPECT_FALSE(m->IsRewardedReady(0)) << "one rewarded video a session";
    world->prefs().commit();

    // The next session of the same day: one more, the third of the day.
    start(config("", screen), quick(), {}, options);
    world->step_seconds(0.5);
    EXPECT_TRUE(m->IsRewardedReady(0)) << "the session cap starts again";
    EXPECT_EQ(shows(2), 1);
    EXPECT_TRUE(world->log().contains("Interstitial of screen 0 capped: 3 shown today, the most allowed"));
    world->prefs().commit();

    // The day after, in another session.
    now += 86400;
    start(config("", screen), quick(), {}, options);
    world->step_seconds(0.5);
    EXPECT_EQ(shows(1), 1);
}

TEST_F(DeveloperFeatures, PrivacySignalsSetInPlayReachEveryNetworkReplaceOlderAdsAndAreSaved) {
    testing_support::TempDir dir;
    testing_support::WorldOptions options;
    options.prefs_path = dir.path() / "prefs.json";
    const std::string screen = R"({
        "interstitial": { "sequence": ["Admob"], "failOver": "AudienceNetwork" },
        "rewarded": { "sequence": ["Admob"], "failOver": "Orbel" },
        "banner": { "sequence": ["Admob"], "failOver": "Orbel" } })";
    start(config("", screen), quick(), {}, options);
    world->step_seconds(0.5);
    ASSERT_TRUE(m->IsInterstitialReady(0));
    const size_t loadsBefore = count(Network::admob, "InterstitialAd.LoadAd");

    Quillon::Base::PrivacySignals p;
    p.gdpr = Quillon::Base::NetworkType::Consent::Revoked;
    p.tcfString = "CPzHq4APzHq4AAHABBENDXCgAAAAAAAAAAAAAAAAAAAA";
    p.usPrivacy = "1YYN";
    p.childDirected = true;
    m->SetPrivacy(p);
    EXPECT_FALSE(m->IsInterstitialReady(0)) << "ads loaded under the old choices are not shown";
    EXPECT_EQ(count(Network::admob, "InterstitialAd.LoadAd"), loadsBefore + 1) << "loaded again";
    world->step_seconds(0.5);
    EXPECT_TRUE(m->IsInterstitialReady(0));

    // What each network received.
    std::string admobExtras;
    for (const auto& c : sim().calls())
        if (c.network == Network::admob && c.operation == "InterstitialAd.LoadAd") admobExtras = c.detail;
    EXPECT_EQ(admobExtras, "IABTCF_TCString=" + p.tcfString +
                               ", npa=1, rdp=1, tag_for_child_directed_treatment=1, us_privacy=1YYN");
    std::vector<std::string> an;
    for (const auto& c : sim().calls())
        if (c.network == Network::audience_network && c.operation.rfind("AdSettings.", 0) == 0)
            an.push_back(c.operation + " " + c.detail);
    EXPECT_EQ(an, (std::vector<std::string>{"AdSettings.SetMixedAudience true",
                                            "AdSettings.SetDataProcessingOptions LDU",
                                            "AdSettings.SetConsentString " + p.tcfString}));
    std::vector<std::string> orbel;
    for (const auto& r : sim().orbel_metadata())
        for (const auto& [k, v] : r.values) orbel.push_back(r.category + "." + k + "=" + v);
    EXPECT_EQ(orbel, (std::vector<std::string>{"gdpr.consent=false", "gdpr.tcString=" + p.tcfString,
                                               "privacy.consent=false", "user.nonbehavioral=true"}));

    // The next start reads them from the saves before any network starts.
    world->prefs().commit();
    start(config("", screen), quick(), {}, options);
    EXPECT_EQ(m->Privacy(), p);
    world->step_seconds(0.5);
    std::string firstExtras;
    for (const auto& c : sim().calls())
        if (c.network == Network::admob && c.operation == "InterstitialAd.LoadAd" && firstExtras.empty())
            firstExtras = c.detail;
    EXPECT_EQ(firstExtras, admobExtras);
    EXPECT_EQ(sim().orbel_metadata().front().values.at("consent"), "false")
        << "the saved consent at start-up";
}

TEST_F(DeveloperFeatures, AMediumRectangleShowsWhereTheNetworkHasOneAndPassesOverOrbel) {
    start(config(R"("bannerFailOver": true)", R"({
        "interstitial": { "failOver": "Admob" }, "rewarded": { "failOver": "Admob" },
        "banner": { "BannerSize": "MREC", "bannerPosition": "Bottom_Center",
                    "sequence": ["Orbel"], "failOver": "AudienceNetwork" } })"));
    m->ShowBanner(0);
    world->step_seconds(1);
    ASSERT_EQ(sim().shown().size(), 1u);
    const auto shown = sim().shown().front();
    EXPECT_EQ(shown.network, Network::audience_network) << "Orbel has no medium rectangle";
    EXPECT_DOUBLE_EQ(shown.rect.width, 300);
    EXPECT_DOUBLE_EQ(shown.rect.height, 250);
    EXPECT_EQ(count(Network::orbel, "Banner.Load"), 0u);
    EXPECT_TRUE(world->log().contains("Orbel Ads Banner has no size 2: no banner requested"));
}

TEST_F(DeveloperFeatures, AnAppOpenAdGreetsThePlayerBackFromTheBackgroundAtMostOnceAnInterval) {
    start(config(
        R"("appOpen": {"enable": true, "sequence": ["Orbel"], "failOver": "Admob", "minInterval": 30})",
        kAdmobFirst));
    world->step_seconds(0.5);
    away_and_back();
    EXPECT_EQ(on_screen(Format::interstitial), std::vector<Network>{Network::orbel});
    EXPECT_TRUE(world->log().contains("App-open ad shown by Orbel"));
    world->step_seconds(1);
    ASSERT_EQ(world->load_fixture("ads_empty_scene"), "");
    world->step_seconds(0.5);
    away_and_back();
    EXPECT_TRUE(on_screen(Format::interstitial).empty()) << "within the interval";
    EXPECT_TRUE(world->log().contains("App-open ad paced out"));
    world->step_seconds(30);
    away_and_back();
    EXPECT_EQ(on_screen(Format::interstitial), std::vector<Network>{Network::orbel});
}

// One full-screen ad at a time: coming back with the pause's interstitial up, or a screen asking
// again while it shows, opens nothing over it.
TEST_F(DeveloperFeatures, NoFullScreenAdOpensOverOneOnScreen) {
    ad_sim::Settings s = quick();
    s.auto_close = 0;  // shown ads stay until closed here
    start(
        config(R"("appOpen": {"enable": true, "sequence": ["Orbel"], "failOver": "Admob", "minInterval": 0})",
               kAdmobFirst),
        s);
    world->step_seconds(0.5);
    m->ShowInterstitialAd(0);
    world->step(3);
    ASSERT_EQ(on_screen(Format::interstitial), std::vector<Network>{Network::admob});
    world->step_seconds(0.5);
    ASSERT_TRUE(m->IsInterstitialReady(0)) << "another network has one ready meanwhile";
    away_and_back();
    m->ShowInterstitialAd(0);
    m->ShowRewardedAd(0);
    world->step_seconds(0.5);
    EXPECT_EQ(on_screen(Format::interstitial), std::vector<Network>{Network::admob});
    EXPECT_TRUE(on_screen(Format::rewarded).empty());
    EXPECT_TRUE(world->log().contains("App-open ad not shown: the Admob interstitial is on screen"));
    EXPECT_TRUE(
        world->log().contains("Interstitial of screen 0 not shown: the Admob interstitial is on screen"));
    // Closed, the next return is greeted again, and a failed show leaves the way open too.
    ASSERT_TRUE(sim().close_shown());
    world->step(3);
    away_and_back();
    EXPECT_EQ(on_screen(Format::interstitial), std::vector<Network>{Network::orbel});
    ASSERT_TRUE(sim().fail_shown("the activity went away"));
    world->step(3);
    m->ShowInterstitialAd(0);
    world->step(3);
    EXPECT_EQ(on_screen(Format::interstitial).size(), 1u);
}

TEST_F(DeveloperFeatures, WithoutAppOpenAdsComingBackShowsNothing) {
    start(config("", kAdmobFirst));
    world->step_seconds(0.5);
    world->engine().app().focused = false;
    world->step_seconds(1);
    world->engine().app().focused = true;
    world->step(3);
    EXPECT_TRUE(sim().shown().empty());
}

TEST_F(DeveloperFeatures, ARewardedInterstitialPaysItsOwnRewardAndIsPacedLikeAnInterstitial) {
    start(config(R"("interstitialPacing": {"minInterval": 45})", R"({
        "interstitial": { "sequence": ["Admob"], "failOver": "AudienceNetwork" },
        "rewarded": { "sequence": ["Admob"], "failOver": "AudienceNetwork", "rewardType": "coins", "rewardAmount": 50 },
        "rewardedInterstitial": { "enable": true, "sequence": ["Admob"], "failOver": "AudienceNetwork",
                                  "rewardType": "gems", "rewardAmount": 3 },
        "banner": { "sequence": ["Admob"], "failOver": "Orbel" } })"));
    std::vector<Quillon::Reward> rewards;
    m->AddRewardListener([&](const Quillon::Reward& r) { rewards.push_back(r); });
    world->step_seconds(0.5);
    ASSERT_TRUE(m->IsRewardedInterstitialReady(0));
    m->ShowRewardedInterstitialAd(0);
    world->step(3);
    EXPECT_EQ(on_screen(Format::rewarded), std::vector<Network>{Network::admob});
    world->step_seconds(1);  // watched to the end
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].type, "gems");
    EXPECT_EQ(rewards[0].amount, 3);
    EXPECT_FALSE(m->IsInterstitialReady(0)) << "paced: it counts as an interstitial";
    EXPECT_FALSE(m->IsRewardedInterstitialReady(0));

    world->step_seconds(0.5);
    m->ShowRewardedAd(0);  // never paced, and pays the screen's own reward
    world->step_seconds(1.5);
    ASSERT_EQ(rewards.size(), 2u);
    EXPECT_EQ(rewards[1].type, "coins");
}

}  // namespace
}  // namespace ads_e2e_test
