// The game's sounds pause while a full-screen ad is on screen and resume when it closes.
#include <gtest/gtest.h>

#include "ads/adapters/RewardedBase.h"
#include "ads/mediation/NetworkInitialization.h"
#include "ads/mediation/QuillonAdsMediation.h"
#include "ads/mediation/base/AdSequence.h"
#include "engine/audio/audio.h"
#include "platform/sdk/common/ad_sim.h"
#include "support/mediation.h"
#include "support/world.h"

namespace menu_test {
namespace {

using Quillon::QuillonAdsMediation;
using Quillon::SO::AdSequence;

// This program's AdMob adapters are stand-ins: the ads come from Audience Network.
const char* const kAudienceNetworkOnly = R"({"sequence": [{
    "interstitial": { "sequence": ["AudienceNetwork"], "failOver": "AudienceNetwork" },
    "rewarded": { "sequence": ["AudienceNetwork"], "failOver": "AudienceNetwork" },
    "banner": { "sequence": ["AudienceNetwork"], "failOver": "AudienceNetwork" } }]})";

class AdSounds : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::reset_mediation();
        auto asset = AdSequence::Parse(kAudienceNetworkOnly, "ads.json");
        ASSERT_TRUE(asset) << asset.message();
        // Set before the world exists, so that the mediation in the scene finds this configuration
        // when it starts.
        AdSequence::SetInstance(*asset);
        world = std::make_unique<testing_support::World>();
        world->engine().module<ad_sim::AdSim>().settings().auto_close = 1.0;
        ASSERT_EQ(world->load_fixture("ads_sound_scene"), "");
        world->step_seconds(0.5);  // the sound player starts, the ads load
    }
    void TearDown() override {
        world.reset();
        testing_support::reset_mediation();
    }
    // Looked up again on each call, because load_fixture() replaces the scene's objects and a
    // reference kept across it would dangle.
    engine::AudioSource& music() { return *world->find("Music")->get_component<engine::AudioSource>(); }
    std::unique_ptr<testing_support::World> world;
};

TEST_F(AdSounds, MusicPausesDuringAnInterstitialAndARewardedVideoAndResumesAfter) {
    ASSERT_TRUE(music().is_playing());
    for (bool rewarded : {false, true}) {
        if (rewarded)
            QuillonAdsMediation::Instance()->ShowRewardedAd(0);
        else
            QuillonAdsMediation::Instance()->ShowInterstitialAd(0);
        // A few frames let the pause take hold, yet stay short of the ad's one second.
        world->step(3);
        EXPECT_FALSE(music().is_playing()) << "rewarded " << rewarded;
        world->step_seconds(1.2);  // the ad closes by itself
        EXPECT_TRUE(music().is_playing()) << "rewarded " << rewarded;
        ASSERT_EQ(world->load_fixture("ads_sound_scene"), "");  // ads for the next round
        world->step_seconds(0.5);
    }
}

TEST_F(AdSounds, ASoundStartedDuringTheAdWaitsForItsEnd) {
    engine::AudioSource& effect = *world->find("SoundManager")->get_component<engine::AudioSource>();
    effect.clip = music().clip;
    // Looping keeps the clip from running out by itself, so that the checks below depend on the ad
    // alone.
    effect.loop = true;
    QuillonAdsMediation::Instance()->ShowInterstitialAd(0);
    world->step(3);
    // Asked for while the ad is up: the request must be held back now and honoured after the
    // close, not dropped.
    effect.play();
    world->step();
    EXPECT_FALSE(effect.is_playing());
    world->step_seconds(1.2);
    EXPECT_TRUE(effect.is_playing());
    EXPECT_TRUE(music().is_playing());
}

TEST_F(AdSounds, ASoundThePlayerPausedStaysPausedAfterTheAd) {
    // Paused before the ad opens, so the close must resume only what the ad itself had paused.
    music().pause();
    QuillonAdsMediation::Instance()->ShowInterstitialAd(0);
    world->step_seconds(1.5);
    EXPECT_FALSE(music().is_playing());
}

}  // namespace
}  // namespace menu_test
