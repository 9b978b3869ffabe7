// The mediation with the ten network adapters on the simulated SDKs: which network's ad the player
// sees when only some networks fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "ads/adapters/RewardedBase.h"
#include "ads/mediation/NetworkInitialization.h"
#include "ads/mediation/QuillonAdsMediation.h"
#include "ads/mediation/base/AdSequence.h"
#include "platform/sdk/common/ad_sim.h"
#include "support/mediation.h"
#include "support/world.h"

namespace ads_e2e_test {
namespace {

using ad_sim::Format;
using ad_sim::Network;
using Quillon::QuillonAdsMediation;
using Quillon::Base::NetworkInitialization;
using Quillon::Base::RewardedBase;
using Quillon::SO::AdSequence;

struct FillCase {
    const char* name;
    std::set<Network> filling;
    std::optional<Network> shown;  // the network whose interstitial and rewarded video the player sees
};
void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class FailOverEndToEndTest : public ::testing::TestWithParam<FillCase> {
  protected:
    void SetUp() override {
        testing_support::reset_mediation();
        auto asset = AdSequence::Load(testing_support::World::fixture_path("ads_e2e_failover"));
        ASSERT_TRUE(asset) << asset.message();
        AdSequence::SetInstance(*asset);
        world = std::make_unique<testing_support::World>();

        // Networks that do not fill answer every load with their no-fill error after the latency.
        ad_sim::Settings settings;
        for (Network n : {Network::admob, Network::audience_network, Network::orbel})
            for (Format f : {Format::interstitial, Format::rewarded, Format::banner, Format::native})
                settings.of(n, f).fill = GetParam().filling.count(n) ? 1.0 : 0.0;
        settings.auto_close = 0.5;  // watched to the end
        sim().set_settings(settings);

        ASSERT_EQ(world->load_fixture("ads_mediation_scene"), "");
        mediation = QuillonAdsMediation::Instance();
        ASSERT_TRUE(mediation && mediation->IsInitialized());
        mediation->OnRewardedAdCompleted.add([this] { ++rewards; });
    }
    void TearDown() override {
        world.reset();
        testing_support::reset_mediation();
    }
    ad_sim::AdSim& sim() { return world->engine().module<ad_sim::AdSim>(); }
    // Full-screen ads on screen now, by network.
    std::vector<Network> full_screen() {
        std::vector<Network> out;
        for (const auto& ad : sim().shown())
            if (ad.full_screen()) out.push_back(ad.network);
        return out;
    }
    std::vector<Network> expected() const {
        if (!GetParam().shown) return {};
        return {*GetParam().shown};
    }

    std::unique_ptr<testing_support::World> world;
    QuillonAdsMediation* mediation = nullptr;
    int rewards = 0;
};

TEST_P(FailOverEndToEndTest, TheFirstNetworkWithAnAdShowsElseTheFailOverElseNothing) {
    // The next scene load asks every initialised interstitial and rewarded adapter for an ad.
    ASSERT_EQ(world->load_fixture("ads_empty_scene"), "");
    world->step_seconds(1.0);
    EXPECT_TRUE(sim().pending().empty()) << "every load has been answered";

    mediation->ShowInterstitialAd(0);
    world->step(3);
    EXPECT_EQ(full_screen(), expected()) << "interstitial";
    world->step_seconds(1.0);
    EXPECT_TRUE(full_screen().empty()) << "the interstitial has closed";

    mediation->ShowRewardedAd(0);
    world->step(3);
    EXPECT_EQ(full_screen(), expected()) << "rewarded video";
    world->step_seconds(1.0);
    EXPECT_EQ(rewards, GetParam().shown ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fills, FailOverEndToEndTest,
    ::testing::Values(
        FillCase{"OnlyAudienceNetwork", {Network::audience_network}, Network::audience_network},
        FillCase{"OnlyOrbel", {Network::orbel}, Network::orbel}, FillCase{"None", {}, std::nullopt},
        FillCase{"All", {Network::admob, Network::audience_network, Network::orbel}, Network::admob}),
    [](const auto& info) { return std::string(info.param.name); });

using StartUpEndToEndTest = FailOverEndToEndTest;

TEST_P(StartUpEndToEndTest, TheMediationStartsEveryConfiguredAdapterOnItsSdk) {
    const auto& calls = sim().calls();
    auto count = [&](Network n, const std::string& op, const std::string& detail = "") {
        return std::count_if(calls.begin(), calls.end(), [&](const ad_sim::SdkCall& c) {
            return c.network == n && c.operation == op && (detail.empty() || c.detail == detail);
        });
    };
    EXPECT_EQ(count(Network::admob, "MobileAds.Initialize"), 4);
    EXPECT_EQ(count(Network::audience_network, "AudienceNetworkAds.Initialize"), 1);
    EXPECT_EQ(count(Network::orbel, "OrbelAds.Initialize"), 1);
    for (const char* op : {"InterstitialAd.Register", "RewardedVideoAd.Register"})
        EXPECT_EQ(count(Network::audience_network, op, "QuillonAdsMediation"), 1) << op;
    EXPECT_EQ(sim().orbel_listener_count(), 1u);

    // The scene that brought the mediation asks for ads, and so does every later one: three
    // interstitial and three rewarded loads each, the earlier ones still pending.
    EXPECT_EQ(sim().pending().size(), 6u);
    world->load_fixture("ads_empty_scene");
    EXPECT_EQ(sim().pending().size(), 12u);
}

INSTANTIATE_TEST_SUITE_P(
    AllFill, StartUpEndToEndTest,
    ::testing::Values(FillCase{
        "All", {Network::admob, Network::audience_network, Network::orbel}, Network::admob}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ads_e2e_test
