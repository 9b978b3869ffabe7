// The icon widget, the on-demand start-up component and the developer's test panel.
#include <gtest/gtest.h>

#include "ads/adapters/RewardedBase.h"
#include "ads/mediation/IconAd.h"
#include "ads/mediation/Test.h"
#include "ads/mediation/ads_start.h"
#include "engine/ui/ui.h"
#include "fake_adapters.h"

namespace ads_test {
namespace {

using Quillon::IconAd;
using Quillon::QuillonAdsMediation;
using Quillon::SO::AdSequence;

// The screens differ so that a test can tell from the numbers which one is in use. For
// interstitials screen 0 starts at 0, screen 1 falls back to 1 and screen 2 to 2. The icon is
// enabled on screen 0 and disabled on screen 1.
const char* kPanelAsset = R"({
  "logType": "Full", "Init": "%INIT%", "hideAds": %HIDE%,
  "sequence": [
    { "interstitial": { "sequence": ["Admob"], "failOver": "Orbel" },
      "rewarded": { "sequence": ["Admob"], "failOver": "Orbel" },
      "banner": { "sequence": ["Admob"], "failOver": "Admob" },
      "iconAd": { "_enable": true, "_size": [64, 64] } },
    { "interstitial": { "sequence": [], "failOver": "Orbel" },
      "rewarded": { "sequence": [], "failOver": "Orbel" },
      "banner": { "sequence": [], "failOver": "Orbel" },
      "iconAd": { "_enable": false } },
    { "interstitial": { "sequence": [], "failOver": "AudienceNetwork" },
      "rewarded": { "sequence": [], "failOver": "AudienceNetwork" },
      "banner": { "sequence": ["AudienceNetwork"], "failOver": "Orbel" } }
  ]
})";

// Fills the two placeholders and adds a picture and a link. Both placeholders are six characters
// long, hence the 6 in each replace. The hide value goes in without quotes because the asset
// expects a JSON boolean there.
std::shared_ptr<AdSequence> panel_asset(const std::string& init = "Auto", bool hide = false) {
    std::string s = kPanelAsset;
    s.replace(s.find("%INIT%"), 6, init);
    s.replace(s.find("%HIDE%"), 6, hide ? "true" : "false");
    auto asset = asset_from(s);
    asset->_icon = std::make_shared<engine::Sprite>();
    asset->_url = "https://www.example.com/promoted-game";
    return asset;
}

// Holds a panel wired to scene objects. Tests call make_panel themselves instead of having SetUp
// do it.
class PanelTest : public AdsTest {
  protected:
    void make_panel() {
        // The mediation comes first, because a panel or icon widget that starts without one only
        // warns.
        mediation = &create_mediation(panel_asset());
        rewardedButton = &world->create("Show Rewarded");
        icon = &world->create("Icon Ad");
        icon->add_component<engine::Image>();
        icon->add_component<engine::UIRect>();
        icon->add_component<IconAd>().SequenceIndex = 0;
        native = &world->create("Native Ad");
        panel = &world->add<Quillon::Test>("Panel");
        // The references must be set before the step below, since start() hides the objects they
        // point to.
        panel->rewardedButton = rewardedButton;
        panel->iconAd = icon;
        panel->nativeAd = native;
        world->step();  // the panel's start()
        // Removes the adapter calls made by start-up, so that a test sees those caused by the
        // panel.
        journal().clear();
    }
    QuillonAdsMediation* mediation = nullptr;
    Quillon::Test* panel = nullptr;
    engine::SceneObject *rewardedButton = nullptr, *icon = nullptr, *native = nullptr;
};

// Screen 0 enables the icon, yet it ends up hidden: the panel's start has the last word over the
// widget's own showing.
TEST_F(PanelTest, StartingThePanelHidesTheRewardedButtonAndTheAdAreas) {
    make_panel();
    EXPECT_FALSE(rewardedButton->active_self());
    EXPECT_FALSE(icon->active_self());
    EXPECT_FALSE(native->active_self());
}

// The events are static on RewardedBase, so the test can raise them without any adapter. Loading
// reveals the button, completion hides it again and logs the reward line.
TEST_F(PanelTest, TheRewardedButtonFollowsTheRewardedEvents) {
    make_panel();
    Quillon::Base::RewardedBase::OnAdLoaded();
    EXPECT_TRUE(rewardedButton->active_self());
    Quillon::Base::RewardedBase::OnAdCompleted();
    EXPECT_FALSE(rewardedButton->active_self());
    EXPECT_TRUE(world->log().contains("<color=green>Rewarded Completed Give Reward to user</color>"));
}

TEST_F(PanelTest, UpdateSequenceIdHidesReloadsAndPicksTheScreen) {
    make_panel();
    panel->ShowBanner();
    panel->ShowIconAd();
    panel->ShowNativeAd();
    EXPECT_TRUE(icon->active_self());
    journal().clear();
    // Changing the screen first clears away what the old one showed and then asks the full-screen
    // networks to load again.
    panel->UpdateSequenceID(2);
    // Admob's banner, number 20, was showing and is hidden first. The loads cover the three
    // interstitial and three rewarded networks, not just those of screen 2. No HideAd 30 appears,
    // as this asset has no native entry.
    EXPECT_EQ(journal(), (std::vector<std::string>{"HideAd 20", "LoadAd 0", "LoadAd 1", "LoadAd 2",
                                                   "LoadAd 10", "LoadAd 11", "LoadAd 12"}));
    EXPECT_FALSE(icon->active_self());
    EXPECT_FALSE(native->active_self());
    journal().clear();
    panel->ShowBanner();
    // Screen 2 lists AudienceNetwork for banners, so 22 proves that the new index is in use.
    EXPECT_EQ(journal(), std::vector<std::string>{"LoadAd 22"});
    // Screen 2 has an empty interstitial list and AudienceNetwork as fail-over, so this is the
    // network that must be ready for ShowAds.
    states()[2].ready = true;
    panel->ShowAds();
    EXPECT_EQ(calls("ShowAd"), std::vector<std::string>{"ShowAd 2"});
}

// The asset has screens 0 to 2. UpdateSequenceID takes 3 without complaint, and the error comes
// from the mediation at each of the three shows.
TEST_F(PanelTest, AScreenBeyondTheAssetMakesTheShowButtonsReportIt) {
    make_panel();
    panel->UpdateSequenceID(3);
    panel->ShowAds();
    panel->ShowRewardedAds();
    panel->ShowBanner();
    EXPECT_EQ(world->log().count("Scene Id is out of range"), 3u);
}

TEST_F(PanelTest, TheIconButtonShowsTheWidgetsOwnScreenAndTheIconOpensTheLink) {
    make_panel();
    panel->UpdateSequenceID(1);  // the icon is disabled on screen 1, but the widget shows screen 0
    panel->ShowIconAd();
    ASSERT_TRUE(engine::call_method(*panel, "HideIconAd"));  // private, bound by name
    EXPECT_FALSE(icon->active_self());
    panel->ShowIconAd();
    ASSERT_TRUE(icon->active_self());
    // 64 by 64 is the size given for screen 0, which confirms that the widget's SequenceIndex
    // decides and not the panel's screen.
    EXPECT_EQ(icon->get_component<engine::UIRect>()->size, engine::Vec2(64, 64));
    icon->get_component<engine::Button>()->click();
    EXPECT_EQ(world->engine().app().opened_urls(),
              std::vector<std::string>{"https://www.example.com/promoted-game"});
}

// The rewarded events are static and live longer than the panel. Raising them afterwards must not
// reach the destroyed panel or its button.
TEST_F(PanelTest, PanelHandlersOutliveThePanelHarmlessly) {
    make_panel();
    world->engine().destroy(panel->object());
    world->engine().destroy(*rewardedButton);
    // The step lets the engine carry out the destruction before the events are raised.
    world->step();
    Quillon::Base::RewardedBase::OnAdLoaded();
    Quillon::Base::RewardedBase::OnAdCompleted();
    EXPECT_FALSE(world->log().contains("Rewarded Completed"));
}

// The widget applies its screen as soon as its object becomes active. There is no step here, so
// the object must already be hidden when set_active(true) returns.
TEST_F(AdsTest, AnIconWidgetOfADisabledScreenIsHiddenRightAfterItIsActivated) {
    create_mediation(panel_asset());
    auto& o = world->create("Icon");
    // The object is inactive while the component is added, so SequenceIndex is set before the
    // widget first acts on it.
    o.set_active(false);
    o.add_component<IconAd>().SequenceIndex = 1;
    o.set_active(true);
    EXPECT_FALSE(o.active_self());
}

// Screen 1 would hide the icon, but under hideAds the widget leaves the object alone: it stays
// visible and gets no picture and no button.
TEST_F(AdsTest, UnderHideAdsTheIconWidgetKeepsTheLookTheSceneGaveIt) {
    create_mediation(panel_asset("Auto", true));
    auto& o = world->create("Icon");
    auto& image = o.add_component<engine::Image>();
    o.add_component<IconAd>().SequenceIndex = 1;
    world->step();
    EXPECT_TRUE(o.active_self());
    EXPECT_EQ(image.sprite, nullptr);
    EXPECT_EQ(o.get_component<engine::Button>(), nullptr);
    // Switching the object off and on runs the widget's activation again, which must leave it
    // alone just like the first time.
    o.set_active(false);
    o.set_active(true);
    EXPECT_TRUE(o.active_self());
}

// When the icon's object is activated the mediation does not exist yet, so the widget cannot be
// shown then. It has to try again at its start, by which time the whole scene is loaded.
TEST_F(AdsTest, AnIconWidgetEarlierInTheSceneThanTheMediationIsShownAtStart) {
    // The asset is set before the scene loads, because the mediation is created by the scene and
    // needs it from the beginning.
    AdSequence::SetInstance(panel_asset());
    ASSERT_EQ(world->load_fixture("ads_icon_first_scene"), "");
    world->step();
    auto* icon = world->find("Icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon->get_component<engine::Button>(), nullptr);
    EXPECT_EQ(icon->get_component<engine::UIRect>()->size, engine::Vec2(64, 64));
}

// With this Init value the mediation waits for ads_start. The order inside that component matters:
// consent is stored first and then passed to the adapters by the initialisation.
TEST_F(AdsTest, AdsStartGrantsConsentAndInitialisesOnDemand) {
    create_mediation(panel_asset("OnDemad"));
    world->add<Quillon::ads_start>("Ads Start");
    world->step();
    ASSERT_TRUE(QuillonAdsMediation::Instance()->IsInitialized());
    for (int key : {0, 1, 10, 11, 20}) EXPECT_EQ(states()[key].consent, NetworkType::Consent::Granted) << key;
}

// The mediation has already initialised itself when ads_start runs. The second attempt ends at the
// filled registry, so no adapter is initialised twice.
TEST_F(AdsTest, AdsStartAfterAnAutoStartStopsAtTheRegistry) {
    create_mediation(panel_asset("Auto"));
    world->add<Quillon::ads_start>("Ads Start");
    world->step();
    EXPECT_EQ(AdSequence::Instance()->consent, NetworkType::Consent::Granted);
    for (int key : {0, 1, 10, 11, 20}) {
        // The asset says Granted while the adapters keep Default: consent is handed over at
        // initialisation, and that took place before ads_start.
        EXPECT_EQ(states()[key].consent, NetworkType::Consent::Default) << key;
        EXPECT_EQ(states()[key].initializations, 1) << key;
    }
    EXPECT_EQ(lines_with("Quillon Initialized").size(), 1u);
}

// Without a mediation the components must neither crash nor change the scene, so the icon stays
// visible.
TEST_F(AdsTest, WidgetsWithoutAMediationWarnAndDoNothing) {
    AdSequence::SetInstance(panel_asset());
    world->add<Quillon::ads_start>("Ads Start");
    auto& icon = world->create("Icon");
    icon.add_component<IconAd>();
    auto& panel = world->add<Quillon::Test>("Panel");
    world->step();
    panel.ShowAds();
    EXPECT_TRUE(icon.active_self());
    // The count is exact, so both a missing warning and a repeated one would fail the test.
    EXPECT_EQ(lines_with("there is no QuillonAdsMediation").size(), 4u);
    EXPECT_TRUE(journal().empty());
}

// The test-panel scene: its buttons reach the panel and the mediation by their bindings.
TEST_F(AdsTest, TheTestPanelSceneDrivesTheMediation) {
    // Initialisation is left to the panel's button, which gives the test time to grant consent
    // first.
    auto asset = panel_asset("OnDemad");
    AdSequence::SetInstance(asset);
    ASSERT_EQ(world->load_scene("AdTest"), "");
    world->step();
    auto* m = QuillonAdsMediation::Instance();
    ASSERT_NE(m, nullptr);
    // Clicks a button by its scene path. A failed ASSERT leaves this lambda and not the test, so
    // later steps still run after a missing button is reported.
    auto click = [&](const std::string& name) {
        auto* o = world->find("Canvas/Panel/" + name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_NE(o->get_component<engine::Button>(), nullptr) << name;
        o->get_component<engine::Button>()->click();
    };
    // Consent must come before Initialize, as the adapters receive the value that is stored at
    // that moment.
    click("Grant Consent");
    click("Initialize");
    ASSERT_TRUE(m->IsInitialized());
    EXPECT_EQ(states()[0].consent, NetworkType::Consent::Granted);
    click("Load Ads");
    EXPECT_EQ(states()[0].loads, 1);
    states()[0].ready = true;
    click("Show Interstitial");
    EXPECT_EQ(states()[0].shows, 1);
    click("Show Banner");
    click("Hide Banner");
    EXPECT_EQ(calls("HideAd"), std::vector<std::string>{"HideAd 20"});
    click("Screen 2");
    click("Show Banner");
    EXPECT_EQ(calls("LoadAd 22").size(), 1u);
    click("Show Icon");
    // The lookup by path does not return inactive objects, so finding or not finding the object
    // tests whether it is visible.
    EXPECT_TRUE(world->find("Canvas/Icon Ad"));
    click("Hide Icon");
    EXPECT_FALSE(world->find("Canvas/Icon Ad"));
    EXPECT_FALSE(world->find("Canvas/Panel/Show Rewarded"));
    // The button is hidden until a rewarded ad is reported as loaded. Without this event the next
    // click would not find it.
    Quillon::Base::RewardedBase::OnAdLoaded();
    // On screen 2 the rewarded list is empty and its fail-over, number 12, is not ready, so this
    // click shows nothing.
    click("Show Rewarded");
    states()[10].ready = true;
    // Screen 0 lists Admob first for rewarded ads, which is number 10, the one just made ready.
    // The single show counted below comes from the second click.
    click("Screen 0");
    click("Show Rewarded");
    EXPECT_EQ(states()[10].shows, 1);
    click("Revoke Consent");
    EXPECT_EQ(AdSequence::Instance()->consent, NetworkType::Consent::Revoked);
}

}  // namespace
}  // namespace ads_test
