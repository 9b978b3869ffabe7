// Start-up, consent, the scene-load reload and the rewarded-event forwarding of the mediation.
#include <gtest/gtest.h>

#include "ads/adapters/RewardedBase.h"
#include "fake_adapters.h"

namespace ads_test {
namespace {

using Quillon::QuillonAdsMediation;
using Quillon::SO::AdSequence;
using Consent = NetworkType::Consent;

// Two screens; every network is named, some several times, and 3 (no adapter) once.
const char* kTwoScreens = R"({
  "logType": "Full", "Init": "Auto", "consent": "Revoked",
  "sequence": [
    { "sceneName": "MainMenu",
      "interstitial": { "sequence": ["Admob", "AudienceNetwork", "QuillonAds"], "failOver": "Orbel" },
      "rewarded": { "sequence": ["Admob"], "failOver": "Orbel" },
      "banner": { "sequence": ["Orbel", "Admob"], "failOver": "AudienceNetwork" },
      "nativeAd": { "_enable": true, "sequence": "Admob" } },
    { "sceneName": "LevelSelection",
      "interstitial": { "sequence": [], "failOver": "AudienceNetwork" },
      "rewarded": { "sequence": ["AudienceNetwork", "Admob"], "failOver": "Admob" },
      "banner": { "sequence": [], "failOver": "Admob" } }
  ]
})";

// Swaps the first "Auto" with its quotes, 6 characters; JSON without it would make replace throw
// out_of_range, since find returns npos.
std::string on_demand(const std::string& json) {
    std::string s = json;
    s.replace(s.find("\"Auto\""), 6, "\"OnDemad\"");
    return s;
}

TEST_F(AdsTest, AutoStartInitialisesEveryNamedAdapterOnceWithDefaultConsent) {
    auto& m = create_mediation(kTwoScreens);
    EXPECT_EQ(QuillonAdsMediation::Instance(), &m);
    EXPECT_TRUE(m.IsInitialized());
    // The asset text says Revoked; the automatic start overwrites it with Default before the
    // adapters are initialised.
    EXPECT_EQ(AdSequence::Instance()->consent, Consent::Default);
    // Adapters appear screen by screen, and within a screen as interstitial, rewarded, banner,
    // native, with the fail-over after its sequence. Names already seen are skipped, so
    // LevelSelection adds just AudienceNetwork Rewarded, and QuillonAds gets no such line because
    // no adapter is registered for it.
    EXPECT_EQ(
        lines_with("Initialized"),
        (std::vector<std::string>{
            "InitializeAdNetworks Initialized", "Admob Interstitial Initialized",
            "AudienceNetwork Interstitial Initialized", "Orbel Interstitial Initialized",
            "Admob Rewarded Initialized", "Orbel Rewarded Initialized", "Orbel Banner Initialized",
            "Admob Banner Initialized", "AudienceNetwork Banner Initialized", "Admob Native Initialized",
            "AudienceNetwork Rewarded Initialized", "InitializeAds Initialized", "Quillon Initialized"}));
    const auto all = lines();
    const auto consent_line = std::find(all.begin(), all.end(), "Consent Default");
    // A missing consent line makes find return end(), which cannot be less than the other
    // position, so this checks presence as well as order.
    EXPECT_LT(consent_line, std::find(all.begin(), all.end(), "InitializeAdNetworks Initialized"));
    for (int key : kAllNetworks) {
        EXPECT_EQ(states()[key].initializations, 1) << key;
        EXPECT_EQ(states()[key].consent, Consent::Default) << key;
    }
    // Nothing is requested while starting.
    EXPECT_TRUE(calls("LoadAd").empty());
    EXPECT_TRUE(calls("ShowAd").empty());
}

TEST_F(AdsTest, HideAdsLogsOnlyTheHideMessageAndLeavesEverythingOff) {
    std::string json = kTwoScreens;
    json.replace(json.find("\"Init\""), 0, "\"hideAds\": true, ");
    auto& m = create_mediation(json);
    EXPECT_FALSE(m.IsInitialized());
    EXPECT_EQ(lines_with("Hide Ads"),
              std::vector<std::string>{"Hide Ads are true. So, not initialization Quillon."});
    EXPECT_TRUE(lines_with("Initialized").empty());
    // Dropping the start-up message lets the checks below cover these calls alone; unlike an
    // on-demand mediation that is still waiting, this one logs no error for them.
    world->log().clear();
    m.LoadAds();
    m.ShowInterstitialAd(0);
    m.ShowBanner(0);
    m.HideBanner();
    m.HideNativeAd();
    EXPECT_TRUE(world->log().entries.empty());
    EXPECT_TRUE(journal().empty());
}

TEST_F(AdsTest, OnDemandWaitsAndGrantConsentThenInitializeReachesTheAdapters) {
    auto& m = create_mediation(on_demand(kTwoScreens));
    EXPECT_FALSE(m.IsInitialized());
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(AdSequence::Instance()->consent, Consent::Revoked);  // the stored value, untouched
    // Consent has to be set before Initialize, which hands the asset's value to the adapters. The
    // single consent line at the end shows that this route, unlike the automatic start, does not
    // put Default back.
    m.GrantConsent();
    m.Initialize();
    EXPECT_TRUE(m.IsInitialized());
    for (int key : kAllNetworks) EXPECT_EQ(states()[key].consent, Consent::Granted) << key;
    EXPECT_EQ(lines_with("Consent"), std::vector<std::string>{"Consent Granted"});
}

TEST_F(AdsTest, AConsentChangeAfterInitialisationReachesNoAdapter) {
    auto& m = create_mediation(kTwoScreens);
    // Adapters receive consent as an argument of their Initialize call, so a later change updates
    // the asset and the log while the fakes keep Default.
    m.RevokeConsent();
    EXPECT_TRUE(world->log().contains("Consent Revoked"));
    EXPECT_EQ(AdSequence::Instance()->consent, Consent::Revoked);
    for (int key : kAllNetworks) {
        EXPECT_EQ(states()[key].consent, Consent::Default);
        EXPECT_EQ(states()[key].initializations, 1);
    }
}

TEST_F(AdsTest, ASecondInitializeChangesNothing) {
    auto& m = create_mediation(kTwoScreens);
    world->log().clear();
    journal().clear();
    m.Initialize();
    EXPECT_TRUE(journal().empty());
    EXPECT_FALSE(world->log().contains("Quillon Initialized"));
    EXPECT_FALSE(world->log().contains("InitializeAdNetworks Initialized"));
    ASSERT_EQ(world->log().entries.size(), 1u);
    EXPECT_EQ(world->log().entries[0].severity, engine::Severity::error);
    // Still one scene-load registration: one round of loads per scene load.
    ASSERT_EQ(world->load_fixture("ads_empty_scene"), "");
    // Starting requests no ads, so both counters stood at 0 before the scene load; a second
    // registration would bring them to 2.
    EXPECT_EQ(states()[0].loads, 1);
    EXPECT_EQ(states()[10].loads, 1);
}

TEST_F(AdsTest, LoadAdsLoadsInterstitialsThenRewardedInFirstInitialisedOrder) {
    auto& m = create_mediation(kTwoScreens);
    m.LoadAds();
    // AudienceNetwork (2) precedes Orbel (1) because MainMenu names it in the interstitial
    // sequence and Orbel as the fail-over. Rewarded 12 comes last, as it first appears in
    // LevelSelection. Banner and native adapters are not part of LoadAds.
    EXPECT_EQ(calls("LoadAd"), (std::vector<std::string>{"LoadAd 0", "LoadAd 2", "LoadAd 1", "LoadAd 10",
                                                         "LoadAd 11", "LoadAd 12"}));
}

TEST_F(AdsTest, EverySceneLoadReloadsTheAdsAndTheMediationSurvivesIt) {
    auto& m = create_mediation(kTwoScreens);
    ASSERT_EQ(world->load_fixture("ads_empty_scene"), "");
    ASSERT_EQ(world->load_fixture("ads_empty_scene"), "");
    EXPECT_EQ(QuillonAdsMediation::Instance(), &m);
    // Three interstitial and three rewarded loads per scene load, times two scene loads, make 12;
    // start-up itself contributed none.
    EXPECT_EQ(calls("LoadAd").size(), 12u);
    EXPECT_EQ(states()[20].loads, 0);
    EXPECT_EQ(states()[30].loads, 0);
}

TEST_F(AdsTest, CallsBeforeInitialisationWriteTheNotInitialisedErrorWhateverTheLogLevel) {
    std::string json = on_demand(kTwoScreens);
    json.replace(json.find("\"Full\""), 6, "\"None\"");
    auto& m = create_mediation(json);
    m.LoadAds();
    m.ShowRewardedAd(0);
    // With logType None the error still appears, once for each of the two calls above.
    EXPECT_EQ(world->log().count("Quillon is not Initialize. Call Initialize Method first"), 2u);
    EXPECT_TRUE(journal().empty());
}

TEST_F(AdsTest, AnEntryOfTheWrongFormatEndsInitialisationForGood) {
    // 0 in a rewarded list is the AdMob interstitial's number.
    auto& m = create_mediation(R"({"logType": "Full", "sequence": [
        { "interstitial": { "sequence": ["Admob"], "failOver": "Orbel" },
          "rewarded": { "sequence": [0], "failOver": "Orbel" },
          "banner": { "sequence": ["Admob"], "failOver": "Admob" } } ]})");
    EXPECT_FALSE(m.IsInitialized());
    EXPECT_FALSE(world->log().contains("Quillon Initialized"));
    EXPECT_FALSE(world->log().contains("InitializeAds Initialized"));
    EXPECT_EQ(states()[0].initializations, 1);  // initialised before the faulty entry
    // The banner follows the rewarded list within a screen, so the stop at the faulty entry leaves
    // adapter 20 untouched.
    EXPECT_EQ(states()[20].initializations, 0);
    ASSERT_EQ(world->load_fixture("ads_empty_scene"), "");  // no reload registered
    EXPECT_TRUE(calls("LoadAd").empty());
    m.Initialize();
    EXPECT_FALSE(m.IsInitialized());
}

TEST_F(AdsTest, ASecondMediationDestroysItselfAfterTryingToInitialise) {
    auto& first = create_mediation(kTwoScreens);
    ASSERT_EQ(world->load_fixture("ads_mediation_scene"), "");
    world->step();
    EXPECT_EQ(QuillonAdsMediation::Instance(), &first);
    EXPECT_EQ(world->engine().find_objects_of_type<QuillonAdsMediation>().size(), 1u);
    // Both mediations log the consent because the second gets that far before it gives way; one
    // "Quillon Initialized" and counts of 1 show that it initialises no adapter again.
    EXPECT_EQ(lines_with("Consent Default").size(), 2u);
    EXPECT_EQ(lines_with("Quillon Initialized").size(), 1u);
    for (int key : kAllNetworks) EXPECT_EQ(states()[key].initializations, 1);
}

TEST_F(AdsTest, AMediationOfTheFirstSceneIsFoundAfterLaterLoads) {
    // The asset has to be in place before the load, since the scene itself creates the mediation
    // and create_mediation is not used here.
    AdSequence::SetInstance(asset_from(kTwoScreens));
    ASSERT_EQ(world->load_fixture("ads_mediation_scene"), "");
    auto* m = QuillonAdsMediation::Instance();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(world->load_fixture("ads_empty_scene"), "");
    world->step();
    EXPECT_EQ(QuillonAdsMediation::Instance(), m);
    // After the next step m must not be dereferenced; the check goes through Instance(), which has
    // to be null instead of pointing at the destroyed component.
    world->engine().destroy(m->object());
    world->step();
    EXPECT_EQ(QuillonAdsMediation::Instance(), nullptr);
}

TEST_F(AdsTest, RewardedHooksReachTheGamesHandlersInOrder) {
    auto& m = create_mediation(kTwoScreens);
    std::vector<std::string> got;
    m.OnRewardedAdLoaded.add([&] { got.push_back("loaded a"); });
    m.OnRewardedAdLoaded.add([&] { got.push_back("loaded b"); });
    m.OnRewardedAdCompleted.add([&] { got.push_back("completed"); });
    // The hooks are static members of RewardedBase, so the test fires them directly, without an
    // adapter; the mediation forwards them to its own events.
    Quillon::Base::RewardedBase::OnAdLoaded();
    Quillon::Base::RewardedBase::OnAdCompleted();
    EXPECT_EQ(got, (std::vector<std::string>{"loaded a", "loaded b", "completed"}));
}

TEST_F(AdsTest, ACompletedRewardWithoutHandlersChangesNothing) {
    auto& m = create_mediation(kTwoScreens);
    world->log().clear();
    Quillon::Base::RewardedBase::OnAdCompleted();
    EXPECT_TRUE(world->log().entries.empty());
    EXPECT_TRUE(m.IsInitialized());
}

TEST_F(AdsTest, HooksOfADestroyedMediationCallNothing) {
    auto& m = create_mediation(kTwoScreens);
    int calls_seen = 0;
    m.OnRewardedAdCompleted.add([&] { calls_seen++; });
    world->engine().destroy(m.object());
    world->step();
    // The static hook outlives the component, so firing it must not reach the destroyed mediation.
    // The reference m is dangling by now and is not used again.
    Quillon::Base::RewardedBase::OnAdCompleted();
    EXPECT_EQ(calls_seen, 0);
}

}  // namespace
}  // namespace ads_test
