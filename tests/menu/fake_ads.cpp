/*
 * Registers two recording adapters under the AdMob class names, so tests can see which ads are
 * asked for without a network. After install_fake_ads() the mediation is configured to use them,
 * and a shown interstitial, a loaded banner or a hidden one goes through note(), which appends an
 * AdCall to the list behind ad_calls(). That list is shared by the whole program, so both install
 * and removal empty it.
 */
#include "fake_ads.h"

#include <nlohmann/json.hpp>

#include "ads/adapters/BannerBase.h"
#include "ads/adapters/InterstitialBase.h"
#include "ads/adapters/RewardedBase.h"
#include "ads/mediation/NetworkInitialization.h"
#include "ads/mediation/QuillonAdsMediation.h"
#include "ads/mediation/base/AdSequence.h"
#include "engine/core/engine.h"
#include "support/mediation.h"

namespace menu_test {

namespace {

using namespace Quillon::Base;

constexpr const char* kInterstitial = "Quillon.Adpater.Admob.AdmobInterstitial";
constexpr const char* kBanner = "Quillon.Adpater.Admob.AdmobBanner";

void note(const char* what) {
    AdCall c;
    c.what = what;
    if (auto* m = Quillon::QuillonAdsMediation::Instance()) c.screen = m->SceneId();
    // Without an engine the scene stays empty and the level -1; a save without "Level" gives -1
    // too.
    if (auto* e = engine::Engine::current_or_null()) {
        c.scene = e->active_scene().name;
        c.level = e->prefs().has_key("Level") ? e->prefs().get_int("Level") : -1;
    }
    ad_calls().push_back(c);
}

class FakeInterstitial : public InterstitialBase {
  public:
    void Initialize(const std::string&, const std::string&, NetworkType::Consent) override {}
    void LoadAd() override {}
    void ShowAd() override { note("interstitial"); }
    // Reports an ad as ready from the start, since LoadAd() does nothing here.
    bool isAdLoaded() override { return true; }
};

class FakeBanner : public BannerBase {
  public:
    void Initialize(const std::string&, const std::string&, NetworkType::Consent) override {}
    // A banner has no separate show call here, so loading it counts as the request.
    void LoadAd(NetworkType::BannerSize, NetworkType::BannerPosition) override { note("banner"); }
    void HideAd() override { note("hide banner"); }
};

// Only the AdMob adapters are named, so no other network is initialised.
const char* kConfiguration = R"({
  "sequence": [
    { "interstitial": { "sequence": ["Admob"], "failOver": "Admob" },
      "rewarded": { "sequence": [], "failOver": "Admob" },
      "banner": { "sequence": ["Admob"], "failOver": "Admob" } },
    { "interstitial": { "sequence": ["Admob"], "failOver": "Admob" },
      "rewarded": { "sequence": [], "failOver": "Admob" },
      "banner": { "sequence": ["Admob"], "failOver": "Admob" } }
  ]
})";

}  // namespace

std::vector<AdCall>& ad_calls() {
    static std::vector<AdCall> calls;
    return calls;
}

void install_fake_ads() {
    // Adapters made earlier would otherwise stay in use instead of the classes registered below.
    NetworkInitialization::Clear();
    auto& classes = engine::ClassFactory::instance();
    classes.add<FakeInterstitial>(kInterstitial);
    classes.add<FakeBanner>(kBanner);
    auto asset = Quillon::SO::AdSequence::FromJson(nlohmann::json::parse(kConfiguration), "<menu test>");
    Quillon::SO::AdSequence::SetInstance(asset ? *asset : nullptr);
    ad_calls().clear();
}

void remove_fake_ads() {
    testing_support::reset_mediation();
    ad_calls().clear();
}

}  // namespace menu_test
