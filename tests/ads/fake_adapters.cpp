/*
 * Puts recording fakes in the class factory under the real adapters' dotted names, so that a
 * mediation under test calls them instead of a network. A fake object holds nothing itself: its
 * ad-type number is a template argument, and its calls go to the shared state map and journal
 * under that number. A test is set up in a fixed order: old state cleared, fakes registered, world
 * made, then the asset set and the mediation created.
 */
#include "fake_adapters.h"

#include <fmt/format.h>

#include "ads/adapters/BannerBase.h"
#include "ads/adapters/InterstitialBase.h"
#include "ads/adapters/NativeBase.h"
#include "ads/adapters/RewardedBase.h"
#include "ads/mediation/NetworkInitialization.h"
#include "engine/core/registry.h"
#include "support/mediation.h"

namespace ads_test {

using namespace Quillon::Base;

std::map<int, FakeState>& states() {
    static std::map<int, FakeState> s;
    return s;
}

std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// The match is on text at the start of the entry, not on the number: "LoadAd 1" also returns the
// entries of 10, 11 and 12.
std::vector<std::string> calls(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& c : journal())
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

namespace {

void note(const char* what, int key) {
    journal().push_back(fmt::format("{} {}", what, key));
}

void initialize(int key, const std::string& id, const std::string& appId, NetworkType::Consent consent) {
    note("Initialize", key);
    FakeState& s = states()[key];
    s.initializations++;
    s.id = id;
    s.appId = appId;
    s.consent = consent;
}

// The question is journalled too, so polling shows in the call order. The answer is whatever the
// test put in ready; neither loading nor showing changes it.
bool is_ready(int key) {
    note("isAdLoaded", key);
    return states()[key].ready;
}

void show(int key) {
    note("ShowAd", key);
    states()[key].shows++;
}

// Interstitial and rewarded fakes behave alike; only the contract they stand in for differs.
template <class Base, int Key>
class FakeFullScreen : public Base {
  public:
    void Initialize(const std::string& id, const std::string& appId, NetworkType::Consent c) override {
        initialize(Key, id, appId, c);
    }
    void LoadAd() override {
        note("LoadAd", Key);
        states()[Key].loads++;
    }
    void ShowAd() override { show(Key); }
    bool isAdLoaded() override { return is_ready(Key); }
};

template <int Key>
using FakeInterstitial = FakeFullScreen<InterstitialBase, Key>;
template <int Key>
using FakeRewarded = FakeFullScreen<RewardedBase, Key>;

template <int Key>
class FakeBanner : public BannerBase {
  public:
    void Initialize(const std::string& id, const std::string& appId, NetworkType::Consent c) override {
        initialize(Key, id, appId, c);
    }
    void LoadAd(NetworkType::BannerSize size, NetworkType::BannerPosition position) override {
        note("LoadAd", Key);
        FakeState& s = states()[Key];
        s.loads++;
        s.size = size;
        s.position = position;
    }
    void HideAd() override {
        note("HideAd", Key);
        states()[Key].hides++;
    }
};

template <int Key>
class FakeNative : public NativeBase {
  public:
    void Initialize(const std::string& id, const std::string& appId, NetworkType::Consent c) override {
        initialize(Key, id, appId, c);
    }
    void LoadAd(engine::SceneObject* registerObject, engine::RawImage*, engine::RawImage*, engine::Text*,
                engine::Text*) override {
        note("LoadAd", Key);
        FakeState& s = states()[Key];
        s.loads++;
        s.registerObject = registerObject;
    }
    void HideAd() override {
        note("HideAd", Key);
        states()[Key].hides++;
    }
};

struct Row {
    int key;
    const char* name;
    void (*add)(const std::string&);
};
// Each instantiation is a plain function of the same signature, so one table can hold fakes of
// unrelated types.
template <class T>
void add(const std::string& name) {
    engine::ClassFactory::instance().add<T>(name);
}

// The number in a row must equal the template argument beside it: the first selects what to
// register, the second where the fake records. If row 20 held the banner for 21, a test would
// install 20 and find its calls under 21.
const Row kRows[] = {
    {0, "Quillon.Adpater.Admob.AdmobInterstitial", &add<FakeInterstitial<0>>},
    {1, "Quillon.Adpater.OrbelAds.OrbelInterstitial", &add<FakeInterstitial<1>>},
    {2, "Quillon.Adpater.AudienceNetwork.AudienceNetworkInterstitial", &add<FakeInterstitial<2>>},
    {10, "Quillon.Adpater.Admob.AdmobRewarded", &add<FakeRewarded<10>>},
    {11, "Quillon.Adpater.OrbelAds.OrbelRewarded", &add<FakeRewarded<11>>},
    {12, "Quillon.Adpater.AudienceNetwork.AudienceNetworkRewarded", &add<FakeRewarded<12>>},
    {20, "Quillon.Adpater.Admob.AdmobBanner", &add<FakeBanner<20>>},
    {21, "Quillon.Adpater.OrbelAds.OrbelBanner", &add<FakeBanner<21>>},
    {22, "Quillon.Adpater.AudienceNetwork.AudienceNetworkBanner", &add<FakeBanner<22>>},
    {30, "Quillon.Adpater.Admob.AdmobNativeAd", &add<FakeNative<30>>},
};

}  // namespace

std::string dotted_name(int adType) {
    for (const Row& r : kRows)
        if (r.key == adType) return r.name;
    return "";
}

void install_fakes(const std::vector<int>& adTypes) {
    auto& classes = engine::ClassFactory::instance();
    // Every row's name is removed first, so a type left out of adTypes has no class registered,
    // and an empty list registers none.
    for (const Row& r : kRows) classes.remove(r.name);
    // This name has no row and no fake, so the loop above does not reach it.
    classes.remove("Quillon.Adpater.QuillonAds.QuillonInterstitial");
    for (int key : adTypes)
        for (const Row& r : kRows)
            if (r.key == key) r.add(r.name);
}

void reset_ads() {
    testing_support::reset_mediation();
    states().clear();
    journal().clear();
}

std::shared_ptr<Quillon::SO::AdSequence> asset_from(const std::string& json_text) {
    auto asset = Quillon::SO::AdSequence::FromJson(nlohmann::json::parse(json_text), "<test>");
    // A failed EXPECT does not leave the function, hence the null return below instead of
    // dereferencing a failed result.
    EXPECT_TRUE(asset) << asset.message();
    return asset ? *asset : nullptr;
}

void AdsTest::SetUp() {
    reset_ads();
    install_fakes();
    world = std::make_unique<testing_support::World>();
}

void AdsTest::TearDown() {
    // The world goes first, so that anything its adapters record while it is destroyed is cleared
    // by the reset that follows.
    world.reset();
    reset_ads();
    install_fakes({});
}

Quillon::QuillonAdsMediation& AdsTest::create_mediation(const std::string& json_text) {
    return create_mediation(asset_from(json_text));
}

Quillon::QuillonAdsMediation& AdsTest::create_mediation(std::shared_ptr<Quillon::SO::AdSequence> asset) {
    Quillon::SO::AdSequence::SetInstance(std::move(asset));
    return world->add<Quillon::QuillonAdsMediation>("QuillonAdsMediation");
}

std::vector<std::string> AdsTest::lines_with(const std::string& part) const {
    std::vector<std::string> out;
    for (const auto& t : world->log().texts())
        if (t.find(part) != std::string::npos) out.push_back(t);
    return out;
}

}  // namespace ads_test
