// The complete panel's rewarded offer: shown while a video is ready, paying the level's coins once more
// for a video watched to its end, and once only.
#include "ads/adapters/RewardedBase.h"
#include "ads/mediation/NetworkInitialization.h"
#include "ads/mediation/QuillonAdsMediation.h"
#include "ads/mediation/base/AdSequence.h"
#include "gameplay/GameManager.h"
#include "gameplay_scene.h"
#include "platform/sdk/common/ad_sim.h"
#include "support/mediation.h"

namespace {

using Form = GamePlayManager::first_start_player;
using Quillon::QuillonAdsMediation;
using Quillon::SO::AdSequence;

// Every format of both screens is named: a format left out would start a network's adapter of
// another format.
const char* const kScreens = R"({"Init": "Auto", "sequence": [
    { "sceneName": "Gameplay",
      "interstitial": { "sequence": ["AudienceNetwork"], "failOver": "AudienceNetwork" },
      "rewarded": { "sequence": ["AudienceNetwork"], "failOver": "AudienceNetwork" },
      "banner": { "Enable": false, "sequence": ["AudienceNetwork"], "failOver": "AudienceNetwork" } },
    { "sceneName": "LevelComplete",
      "interstitial": { "sequence": ["AudienceNetwork"], "failOver": "AudienceNetwork" },
      "rewarded": { "sequence": ["AudienceNetwork"], "failOver": "AudienceNetwork" },
      "banner": { "Enable": false, "sequence": ["AudienceNetwork"], "failOver": "AudienceNetwork" } }]})";

class DoubleCoins : public GameplayScene {
  protected:
    void SetUp() override {
        testing_support::reset_mediation();
        auto asset = AdSequence::Parse(kScreens, "ads.json");
        ASSERT_TRUE(asset) << asset.message();
        AdSequence::SetInstance(*asset);
        world.engine().module<ad_sim::AdSim>().settings().auto_close = 0.5;
    }
    void TearDown() override { testing_support::reset_mediation(); }
    ad_sim::FormatSettings& rewarded() {
        return world.engine().module<ad_sim::AdSim>().settings().of(ad_sim::Network::audience_network,
                                                                    ad_sim::Format::rewarded);
    }
    void complete_level_2() {
        world.prefs().set_int("UnlockedLevels", 5);
        world.prefs().set_int("TotalEarnings", 1000);
        // The mediation comes with an earlier scene, as the menu's does, and is kept across loads.
        ASSERT_EQ(world.load_fixture("ads_mediation_scene"), "");
        ASSERT_TRUE(QuillonAdsMediation::Instance() && QuillonAdsMediation::Instance()->IsInitialized());
        ASSERT_NO_FATAL_FAILURE(load(2));  // pays 200
        world.step_seconds(1);             // the networks load after the scene load
        start(Form::car_rebort);
        kill(GameManager::killed_heli);
        world.step_seconds(2);
        ASSERT_TRUE(active("Canvas/LevelCompletePanel"));
        ASSERT_EQ(world.prefs().get_int("TotalEarnings"), 1200);
    }
    bool offer_shown() { return active("Canvas/LevelCompletePanel/DoubleCoins"); }
};

TEST_F(DoubleCoins, AWatchedVideoPaysTheLevelOnceMore) {
    ASSERT_NO_FATAL_FAILURE(complete_level_2());
    ASSERT_TRUE(offer_shown());
    gm->Double_Coins();
    world.step_seconds(1);  // watched to its end
    EXPECT_EQ(world.prefs().get_int("TotalEarnings"), 1400);
    EXPECT_FALSE(gm->double_offer_open());
    world.step_seconds(1);
    EXPECT_FALSE(offer_shown()) << "paid: the offer is gone";

    // A second tap, and a second reward for the same screen, pay nothing.
    gm->Double_Coins();
    world.step_seconds(1);
    QuillonAdsMediation::Instance()->ShowRewardedAd(1);
    world.step_seconds(1);
    EXPECT_EQ(world.prefs().get_int("TotalEarnings"), 1400);
}

TEST_F(DoubleCoins, AVideoClosedEarlyPaysNothingAndTheOfferStaysOwed) {
    rewarded().closed_early = 1;
    ASSERT_NO_FATAL_FAILURE(complete_level_2());
    ASSERT_TRUE(offer_shown());
    gm->Double_Coins();
    world.step_seconds(1.5);
    EXPECT_EQ(world.prefs().get_int("TotalEarnings"), 1200);
    EXPECT_TRUE(gm->double_offer_open());
    // Videos load again at the next scene load: until then no video is ready and the button hides.
    EXPECT_FALSE(offer_shown());
}

TEST_F(DoubleCoins, NoReadyVideoNoOffer) {
    rewarded().fill = 0;
    ASSERT_NO_FATAL_FAILURE(complete_level_2());
    EXPECT_FALSE(offer_shown());
    gm->Double_Coins();
    world.step_seconds(1);
    EXPECT_EQ(world.prefs().get_int("TotalEarnings"), 1200);
}

}  // namespace
