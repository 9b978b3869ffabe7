// Showing and hiding each ad format: entry checks, fail-over, banners, icons and native ads.
#include <gtest/gtest.h>

#include "ads/mediation/NetworkInitialization.h"
#include "engine/ui/ui.h"
#include "fake_adapters.h"

namespace ads_test {
namespace {

using Quillon::QuillonAdsMediation;
using Quillon::SO::AdSequence;

// Screen 0: the fail-over layout of both full-screen formats; screen 1: empty lists; screen 2: the
// in-house interstitial (no adapter) first.
const char* kScreens = R"({
  "logType": "Full",
  "sequence": [
    { "interstitial": { "sequence": ["Admob", "AudienceNetwork"], "failOver": "Orbel" },
      "rewarded": { "sequence": ["Admob", "AudienceNetwork"], "failOver": "Orbel" },
      "banner": { "BannerSize": "SmartBanner", "bannerPosition": "Bottom_Left",
                  "sequence": ["Orbel", "Admob"], "failOver": "AudienceNetwork" },
      "nativeAd": { "_enable": true, "sequence": "Admob" },
      "iconAd": { "_enable": true, "_size": [120, 80] } },
    { "interstitial": { "sequence": [], "failOver": "AudienceNetwork" },
      "rewarded": { "sequence": [], "failOver": "AudienceNetwork" },
      "banner": { "bannerPosition": "Top_Right", "sequence": [], "failOver": "Admob" },
      "nativeAd": { "_enable": false, "sequence": "Admob" },
      "iconAd": { "_enable": false, "_size": [10, 10] } },
    { "interstitial": { "sequence": ["QuillonAds", "Orbel"], "failOver": "QuillonAds" },
      "rewarded": { "sequence": ["Orbel"], "failOver": "Admob" },
      "banner": { "sequence": ["Admob"], "failOver": "Admob" } }
  ]
})";

// Builds the mediation on the three screens of kScreens, so ids 0 to 2 are valid in the tests
// below. Adapters are known by number: interstitials are Admob 0, Orbel 1 and AudienceNetwork 2,
// rewarded ads add 10, and Admob's banner is 20, Orbel's 21 and Admob's native ad 30.
class ShowingTest : public AdsTest {
  protected:
    void SetUp() override {
        AdsTest::SetUp();
        auto asset = asset_from(kScreens);
        asset->_icon = std::make_shared<engine::Sprite>();
        asset->_url = "https://www.example.com/promoted-game";
        mediation = &create_mediation(asset);
        ASSERT_TRUE(mediation->IsInitialized());
        // Tests compare the whole journal and expect an empty log, so whatever the start-up left
        // in either has to go before the first show call.
        journal().clear();
        world->log().clear();
    }
    // Keys are adapter numbers with the format's tens included: 2 readies AudienceNetwork's
    // interstitial, 12 its rewarded ad.
    void ready(std::initializer_list<int> keys) {
        for (int k : keys) states()[k].ready = true;
    }
    QuillonAdsMediation* mediation = nullptr;
};

struct FailOverCase {
    std::vector<int> ready;  // networks with an ad ready (interstitial numbers)
    // Only the sign is tested, to expect one ShowAd or none; which network shows is checked by the
    // last entry of asked.
    int shown;               // -1: none
    // The complete journal in order, queries and the final ShowAd, in interstitial numbers;
    // offset() turns it into the rewarded one.
    std::vector<std::string> asked;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailOverCase; without it a failing case prints as raw bytes.
void PrintTo(const FailOverCase& c, std::ostream* os) {
    *os << "ready " << ::testing::PrintToString(c.ready);
}

class FailOverTest : public ShowingTest, public ::testing::WithParamInterface<FailOverCase> {};

// Adds by to the number that ends each entry: "isAdLoaded 2" with 10 becomes "isAdLoaded 12". Each
// entry must end in a space and an integer, as std::stoi throws on text that doesn't start with a
// number.
std::vector<std::string> offset(const std::vector<std::string>& asked, int by) {
    std::vector<std::string> out;
    for (const auto& a : asked) {
        const auto space = a.rfind(' ');
        out.push_back(a.substr(0, space + 1) + std::to_string(std::stoi(a.substr(space + 1)) + by));
    }
    return out;
}

TEST_P(FailOverTest, TheFirstReadyNetworkOfTheListThenTheFailOverShows) {
    const auto& c = GetParam();
    for (int base : {0, 10}) {  // interstitial, then rewarded numbers
        // Both rounds share one mediation, so readiness and journal entries of the interstitial
        // round must not reach the rewarded one.
        states().clear();
        journal().clear();
        for (int k : c.ready) states()[k + base].ready = true;
        if (base == 0)
            mediation->ShowInterstitialAd(0);
        else
            mediation->ShowRewardedAd(0);
        EXPECT_EQ(journal(), offset(c.asked, base)) << "base " << base;
        EXPECT_EQ(calls("ShowAd").size(), c.shown < 0 ? 0u : 1u);
    }
    // The log isn't cleared between the rounds, so this covers both formats.
    EXPECT_TRUE(world->log().entries.empty());  // no ad ready is not reported
}

// Screen 0 lists 0 and 2 with fail-over 1, hence the order 0, 2, 1. With only 1 ready, both listed
// networks are asked before the fail-over shows; with 0 ready the walk stops at once, whatever
// else is ready. With none ready all three are asked and no ShowAd follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailOverTest,
    ::testing::Values(FailOverCase{{2}, 2, {"isAdLoaded 0", "isAdLoaded 2", "ShowAd 2"}},
                      FailOverCase{{1}, 1, {"isAdLoaded 0", "isAdLoaded 2", "isAdLoaded 1", "ShowAd 1"}},
                      FailOverCase{{0, 1}, 0, {"isAdLoaded 0", "ShowAd 0"}},
                      FailOverCase{{0, 2}, 0, {"isAdLoaded 0", "ShowAd 0"}},
                      FailOverCase{{}, -1, {"isAdLoaded 0", "isAdLoaded 2", "isAdLoaded 1"}}));

TEST_F(ShowingTest, AnEmptyListGoesStraightToAReadyFailOver) {
    ready({2, 12});
    mediation->ShowInterstitialAd(1);
    mediation->ShowRewardedAd(1);
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"isAdLoaded 2", "ShowAd 2", "isAdLoaded 12", "ShowAd 12"}));
    EXPECT_EQ(mediation->SceneId(), 1);
}

// Screen 2 lists QuillonAds, then Orbel. QuillonAds leaves no journal entry because there is no
// adapter to ask, and the walk goes on to Orbel, number 1.
TEST_F(ShowingTest, ANumberWithoutAnAdapterIsPassedOver) {
    ready({1});
    mediation->ShowInterstitialAd(2);
    EXPECT_EQ(journal(), (std::vector<std::string>{"isAdLoaded 1", "ShowAd 1"}));
    states()[1].ready = false;
    journal().clear();
    mediation->ShowInterstitialAd(2);  // failOver 3 has no adapter either
    EXPECT_EQ(journal(), std::vector<std::string>{"isAdLoaded 1"});
    EXPECT_TRUE(world->log().entries.empty());
}

struct BoundsCase {
    int sceneId;
    bool inRange;
};
void PrintTo(const BoundsCase& c, std::ostream* os) {
    *os << "sceneId " << c.sceneId;
}

class SceneIdBoundsTest : public ShowingTest, public ::testing::WithParamInterface<BoundsCase> {};

// Five entry points get the same id, so a bad one must log exactly five errors, reach no adapter
// and leave the current screen at 0. The null objects also check that an accepted id copes with
// them on screen 2, which configures neither icon nor native ad.
TEST_P(SceneIdBoundsTest, OnlyIndexesOfTheScreenListAreAccepted) {
    const auto c = GetParam();
    mediation->ShowBanner(c.sceneId);
    mediation->ShowInterstitialAd(c.sceneId);
    mediation->ShowRewardedAd(c.sceneId);
    mediation->ShowIconAd(nullptr, c.sceneId);
    mediation->ShowNativeAd(c.sceneId, nullptr, nullptr, nullptr, nullptr, nullptr);
    const size_t errors = world->log().count("Scene Id is out of range");
    EXPECT_EQ(errors, c.inRange ? 0u : 5u);
    if (!c.inRange) {
        EXPECT_TRUE(journal().empty());
        EXPECT_EQ(mediation->SceneId(), 0);
        EXPECT_EQ(world->log().entries.front().severity, engine::Severity::error);
    } else {
        EXPECT_EQ(mediation->SceneId(), c.sceneId);
    }
}

// With three screens, 2 is the last valid id and 3 the first past the end; -1 covers the lower
// bound.
INSTANTIATE_TEST_SUITE_P(Ids, SceneIdBoundsTest,
                         ::testing::Values(BoundsCase{2, true}, BoundsCase{3, false}, BoundsCase{-1, false},
                                           BoundsCase{1000, false}));

// An empty list makes even id 0 invalid, while initialization still succeeds. Log type None
// doesn't silence this error.
TEST_F(AdsTest, WithoutScreensEveryShowIsOutOfRangeAtBothLogLevels) {
    auto& m = create_mediation(R"({"logType": "None", "sequence": []})");
    ASSERT_TRUE(m.IsInitialized());
    m.ShowInterstitialAd(0);
    m.ShowBanner(0);
    EXPECT_EQ(world->log().count("Scene Id is out of range"), 2u);
}

TEST_F(ShowingTest, TheOutOfRangeErrorNamesTheIdAndTheNumberOfScreens) {
    mediation->ShowBanner(7);
    EXPECT_TRUE(world->log().contains("Scene Id is out of range: 7 (the configuration has 3 screens)"));
}

// Either key names a screen and the result is its index in the sequence, usable as a scene id. An
// unknown name gives -1, which the show methods reject as out of range.
TEST_F(AdsTest, AScreenIsFoundByItsNameOrItsLabelWhereverItStands) {
    auto& m = create_mediation(R"({"logType": "Full", "sequence": [
        { "sceneName": "MainMenu", "interstitial": { "failOver": "Admob" } },
        { "name": "Daily bonus", "interstitial": { "failOver": "Admob" } },
        { "sceneName": "Gameplay", "interstitial": { "failOver": "Admob" } }]})");
    EXPECT_EQ(m.ScreenId("MainMenu"), 0);
    EXPECT_EQ(m.ScreenId("Daily bonus"), 1);
    EXPECT_EQ(m.ScreenId("Gameplay"), 2);
    world->log().clear();
    EXPECT_EQ(m.ScreenId("Shop"), -1);
    EXPECT_TRUE(world->log().contains("No screen is named 'Shop'"));
    EXPECT_EQ(world->engine().dump_state()["ads"]["screens"][1]["name"], "Daily bonus");
}

// Unlike full-screen ads, a listed banner is loaded without an isAdLoaded query, and a repeated
// call loads it again. ShowingBanner() stays false on this path; only the fail-over path in the
// next test sets it.
TEST_F(ShowingTest, ABannerGoesToTheFirstListedNetworkEveryTime) {
    mediation->ShowBanner(0);
    mediation->ShowBanner(0);
    EXPECT_EQ(journal(), (std::vector<std::string>{"LoadAd 21", "LoadAd 21"}));
    EXPECT_EQ(states()[21].size, NetworkType::BannerSize::SmartBanner);
    EXPECT_EQ(states()[21].position, NetworkType::BannerPosition::Bottom_Left);
    EXPECT_FALSE(mediation->ShowingBanner());
    mediation->HideBanner();
    EXPECT_EQ(journal().back(), "HideAd 21");
}

TEST_F(ShowingTest, AScreenWithoutABannerListUsesTheFailOverAndMarksTheBannerShown) {
    mediation->ShowBanner(1);
    EXPECT_EQ(journal(), std::vector<std::string>{"LoadAd 20"});
    EXPECT_EQ(states()[20].position, NetworkType::BannerPosition::Top_Right);
    EXPECT_TRUE(mediation->ShowingBanner());
    // Nothing clears the flag, and hiding addresses the adapter last asked.
    mediation->ShowBanner(0);
    mediation->HideBanner();
    EXPECT_TRUE(mediation->ShowingBanner());
    EXPECT_EQ(journal().back(), "HideAd 21");
}

// No adapter has been asked for a banner or native ad yet, so both hides must return without a
// call or a log entry.
TEST_F(ShowingTest, HideBannerBeforeAnyBannerDoesNothing) {
    mediation->HideBanner();
    mediation->HideNativeAd();
    EXPECT_TRUE(journal().empty());
    EXPECT_TRUE(world->log().entries.empty());
}

TEST_F(ShowingTest, TheIconOfAnEnabledScreenGetsThePictureTheSizeAndOneClickAction) {
    auto& icon = world->create("Icon");
    icon.add_component<engine::UIRect>();
    auto& image = icon.add_component<engine::Image>();
    // Starts inactive so that the later check proves ShowIconAd activates the object. The second
    // show must reuse the button, or one click would open the link twice.
    icon.set_active(false);
    mediation->ShowIconAd(&icon, 0);
    mediation->ShowIconAd(&icon, 0);
    EXPECT_TRUE(icon.active_self());
    EXPECT_EQ(image.sprite, AdSequence::Instance()->_icon);
    EXPECT_EQ(icon.get_component<engine::UIRect>()->size, engine::Vec2(120, 80));
    auto* button = icon.get_component<engine::Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(icon.get_components<engine::Button>().size(), 1u);
    // The link is read at the click.
    AdSequence::Instance()->_url = "https://www.example.com/other-game";
    button->click();
    EXPECT_EQ(world->engine().app().opened_urls(),
              std::vector<std::string>{"https://www.example.com/other-game"});
}

// The button is still added, since the link is judged only at the click; a file: link then opens
// nothing.
TEST_F(ShowingTest, AnIconLinkThatIsNoWebOrStoreLinkIsRefused) {
    auto& icon = world->create("Icon");
    icon.add_component<engine::Image>();
    mediation->ShowIconAd(&icon, 0);
    AdSequence::Instance()->_url = "file:///etc/passwd";
    icon.get_component<engine::Button>()->click();
    EXPECT_TRUE(world->engine().app().opened_urls().empty());
}

// The object has neither image nor rect, so the hiding paths must manage without them. A disabled
// icon still makes its screen current, unlike a disabled native ad.
TEST_F(ShowingTest, TheIconIsHiddenWhenItsScreenHasItDisabledOrThereIsNoPicture) {
    auto& icon = world->create("Icon");
    mediation->ShowIconAd(&icon, 1);
    EXPECT_FALSE(icon.active_self());
    EXPECT_EQ(mediation->SceneId(), 1);
    // Reactivated before each further step, otherwise the inactive state left by the previous one
    // would satisfy the check.
    icon.set_active(true);
    AdSequence::Instance()->_icon.reset();
    mediation->ShowIconAd(&icon, 0);
    EXPECT_FALSE(icon.active_self());
    EXPECT_EQ(icon.get_component<engine::Button>(), nullptr);
    icon.set_active(true);
    mediation->HideIconAd(&icon);
    EXPECT_FALSE(icon.active_self());
}

TEST_F(ShowingTest, NativeAdsGoToTheScreensNetworkOnlyWhenEnabled) {
    auto& layout = world->create("Native");
    // Makes screen 2 current first, so a change to 1 by the disabled call would be noticed.
    mediation->ShowBanner(2);
    mediation->ShowNativeAd(1, &layout, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(mediation->SceneId(), 2);  // disabled: not even the screen is kept
    EXPECT_EQ(states()[30].loads, 0);
    mediation->ShowNativeAd(0, &layout, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(mediation->SceneId(), 0);
    EXPECT_EQ(states()[30].loads, 1);
    EXPECT_EQ(states()[30].registerObject, &layout);
    mediation->HideNativeAd();
    EXPECT_EQ(states()[30].hides, 1);
}

// The screen's icon is disabled, which would normally deactivate the object. With hideAds set both
// calls return without touching it, so it keeps the active state it was created with.
TEST_F(AdsTest, UnderHideAdsIconsAreNeitherShownNorHidden) {
    auto& m = create_mediation(R"({"hideAds": true, "sequence": [{"iconAd": {"_enable": false}}]})");
    auto& icon = world->create("Icon");
    m.ShowIconAd(&icon, 0);
    EXPECT_TRUE(icon.active_self());
    m.HideIconAd(&icon);
    EXPECT_TRUE(icon.active_self());
}

}  // namespace
}  // namespace ads_test
