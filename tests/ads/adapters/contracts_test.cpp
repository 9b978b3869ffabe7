// What every adapter of a format does alike: its registration under its dotted name, readiness and
// showing on the full-screen formats, and the log line of a failed load.
#include <gtest/gtest.h>

#include <functional>

#include "ads/adapters/BannerBase.h"
#include "ads/adapters/InterstitialBase.h"
#include "ads/adapters/NativeBase.h"
#include "ads/adapters/RewardedBase.h"
#include "ads/mediation/NetworkInitialization.h"
#include "engine/core/registry.h"
#include "sdk_world.h"

namespace adapters_test {
namespace {

using namespace Quillon::Base;
using Consent = NetworkType::Consent;
using ::testing::ElementsAre;

// One row ties a network number to a class-factory name and to the contract the adapter must
// fulfil. The contract is held as text, so the test compares the string from ContractOf by content
// and not by address.
struct Registered {
    int adType;
    const char* name;
    const char* contract;
};
// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of its type. Without it a failing parameter is dumped as raw bytes.
void PrintTo(const Registered& r, std::ostream* os) {
    *os << r.name;
}

// The tens of a number give the format and the units give the SDK: 21 is 20 for a banner plus 1
// for Orbel, and 12 is 10 for rewarded plus 2 for Audience Network. The names are lookup keys, so
// they must match the registered spelling letter for letter.
const Registered kAdapters[] = {
    {0, "Quillon.Adpater.Admob.AdmobInterstitial", InterstitialBase::ContractName},
    {1, "Quillon.Adpater.OrbelAds.OrbelInterstitial", InterstitialBase::ContractName},
    {2, "Quillon.Adpater.AudienceNetwork.AudienceNetworkInterstitial", InterstitialBase::ContractName},
    {10, "Quillon.Adpater.Admob.AdmobRewarded", RewardedBase::ContractName},
    {11, "Quillon.Adpater.OrbelAds.OrbelRewarded", RewardedBase::ContractName},
    {12, "Quillon.Adpater.AudienceNetwork.AudienceNetworkRewarded", RewardedBase::ContractName},
    {20, "Quillon.Adpater.Admob.AdmobBanner", BannerBase::ContractName},
    {21, "Quillon.Adpater.OrbelAds.OrbelBanner", BannerBase::ContractName},
    {22, "Quillon.Adpater.AudienceNetwork.AudienceNetworkBanner", BannerBase::ContractName},
    {30, "Quillon.Adpater.Admob.AdmobNativeAd", NativeBase::ContractName},
};

// Asks the object itself which contract it implements, through pointer casts that give null on a
// mismatch instead of throwing. The first match wins, and an adapter that fits none of the four
// yields "none", which shows up in the failed comparison.
std::string ContractOf(const engine::PlainClass& adapter) {
    if (dynamic_cast<const InterstitialBase*>(&adapter)) return InterstitialBase::ContractName;
    if (dynamic_cast<const RewardedBase*>(&adapter)) return RewardedBase::ContractName;
    if (dynamic_cast<const BannerBase*>(&adapter)) return BannerBase::ContractName;
    if (dynamic_cast<const NativeBase*>(&adapter)) return NativeBase::ContractName;
    return "none";
}

class RegistrationTest : public SdkWorld, public ::testing::WithParamInterface<Registered> {
  protected:
    // The networks sit behind static functions and not in the fixture, so they are cleared here to
    // keep one parameter's run from reaching the next. This happens before the base class takes
    // its own set-up down.
    void TearDown() override {
        NetworkInitialization::Clear();
        SdkWorld::TearDown();
    }
};

// Runs the whole initialization anew for one row. For row 21 it looks up key 21, expects a
// BannerBase there, then makes a second object by the OrbelBanner name and compares the two
// classes.
TEST_P(RegistrationTest, TheRegistryMakesTheAdapterByItsDottedNameUnderItsNumber) {
    ASSERT_TRUE(Quillon::QuillonAdsData::InitializeAdNetworks(nullptr));
    const auto& networks = NetworkInitialization::dictionaryNetworks();
    const auto it = networks.find(GetParam().adType);
    // The lookup must succeed before the iterator is dereferenced, hence the fatal check. A key
    // may also be present with an empty pointer, which the next check tells apart.
    ASSERT_NE(it, networks.end());
    ASSERT_TRUE(it->second) << GetParam().name << " is not built in";
    EXPECT_EQ(ContractOf(*it->second), GetParam().contract);
    // The registry's instance is one made by that name.
    const auto made = engine::ClassFactory::instance().create<engine::PlainClass>(GetParam().name);
    ASSERT_TRUE(made);
    // typeid gives the dynamic class only for an object of a polymorphic type. Applied to the
    // smart pointers it would compare the pointer types and say nothing about the adapters, so
    // both are dereferenced first.
    const engine::PlainClass& fromName = *made;
    const engine::PlainClass& filed = *it->second;
    EXPECT_EQ(typeid(fromName), typeid(filed));
}

INSTANTIATE_TEST_SUITE_P(TenAdapters, RegistrationTest, ::testing::ValuesIn(kAdapters));

// A full-screen adapter made by its dotted name, behind one face for both contracts.
struct FullScreen {
    // Empty when the factory made nothing. The functions are then empty too, and calling one would
    // throw std::bad_function_call, so SetUp checks this pointer before a test body runs.
    std::shared_ptr<engine::PlainClass> adapter;
    std::function<void()> load, show;
    std::function<bool()> ready;
};

// Makes an adapter through its contract and wraps its calls, so that the tests need not know which
// of the two contracts they hold. The adapter is already initialized with granted consent when it
// is returned.
template <class Contract>
FullScreen Make(const std::string& name, const std::string& id, const std::string& appId) {
    std::shared_ptr<Contract> a = engine::ClassFactory::instance().create<Contract>(name);
    if (!a) return {};
    a->Initialize(id, appId, Consent::Granted);
    // The three lambdas capture the shared pointer by value, so each is an owner of the adapter
    // alongside the first member.
    return {a, [a] { a->LoadAd(); }, [a] { a->ShowAd(); }, [a] { return a->isAdLoaded(); }};
}

struct FullScreenCase {
    const char* name;
    Network network;
    Format format;
    // The expected lines include one readiness question because adapters log at different moments:
    // the Orbel interstitial writes its line when asked, not when the load completes. A test using
    // these lists must call ready() exactly once.
    std::vector<std::string> loaded;  // the lines of a completed load, then of one readiness question
    std::vector<std::string> failed;  // the same for a load that failed with "No fill"
};
void PrintTo(const FullScreenCase& c, std::ostream* os) {
    *os << c.name;
}

class FullScreenTest : public SdkWorld, public ::testing::WithParamInterface<FullScreenCase> {
  protected:
    void SetUp() override {
        SdkWorld::SetUp();
        const auto& c = GetParam();
        // Orbel is started with a game id and gets an empty ad id. The other two SDKs get the ad
        // id "unit-x" and an empty app id.
        const std::string appId = c.network == Network::orbel ? "4815162" : "";
        const std::string id = c.network == Network::orbel ? "" : "unit-x";
        // Any format other than interstitial is made as rewarded, so a case for a further format
        // needs its own branch here.
        ad = c.format == Format::interstitial ? Make<InterstitialBase>(c.name, id, appId)
                                              : Make<RewardedBase>(c.name, id, appId);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can use the
        // functions unchecked.
        ASSERT_TRUE(ad.adapter);
    }
    void TearDown() override {
        // Drops the adapter together with the lambdas that share it, so the fixture's hold on it
        // ends before the base class tears down.
        ad = {};
        SdkWorld::TearDown();
    }
    // Counts show requests by the end of the operation name, so the prefix, such as "OrbelAds" in
    // "OrbelAds.Show", does not matter.
    size_t show_requests() const {
        size_t n = 0;
        for (const auto& c : world->engine().module<ad_sim::AdSim>().calls())
            if (c.network == GetParam().network && c.operation.ends_with(".Show")) ++n;
        return n;
    }
    FullScreen ad;
};

// The first show comes before any request, the second while the load is still unanswered. Requests
// are counted as well as ads on screen, since a request that the SDK turned down would leave the
// screen empty too.
TEST_P(FullScreenTest, ShowingBeforeAnAdIsReadySendsNoShowRequest) {
    ad.show();
    ad.load();
    ad.show();
    settle();
    EXPECT_EQ(show_requests(), 0u);
    EXPECT_TRUE(sim().shown().empty());
}

TEST_P(FullScreenTest, ALoadWhileReadyAsksAgainAndKeepsTheAdReady) {
    ad.load();
    complete(GetParam().network, GetParam().format);
    ASSERT_TRUE(ad.ready());
    ad.load();
    // The first request was used up by its completion, so the one pending now comes from the
    // second load.
    EXPECT_EQ(sim().pending(GetParam().network, GetParam().format).size(), 1u);
    EXPECT_TRUE(ad.ready());
    ad.show();
    EXPECT_EQ(show_requests(), 1u);
}

TEST_P(FullScreenTest, ACompletedLoadIsLoggedEvenWithoutHookSubscribers) {
    // The hooks are static lists shared by the rewarded adapters, and emptying them shows that the
    // log line does not depend on a subscriber. The interstitial rows run through the same steps.
    RewardedBase::OnAdLoaded.clear();
    RewardedBase::OnAdCompleted.clear();
    ad.load();
    complete(GetParam().network, GetParam().format);
    EXPECT_TRUE(ad.ready());
    EXPECT_EQ(messages(), GetParam().loaded);
}

TEST_P(FullScreenTest, AFailedLoadIsLoggedAndLeavesTheAdapterNotReady) {
    ad.load();
    fail(GetParam().network, GetParam().format, "No fill");
    // This question is also what makes the Orbel interstitial write its "not Loaded" line, so it
    // has to come before the log is compared.
    EXPECT_FALSE(ad.ready());
    EXPECT_EQ(messages(), GetParam().failed);
}

INSTANTIATE_TEST_SUITE_P(
    SixAdapters, FullScreenTest,
    ::testing::Values(FullScreenCase{"Quillon.Adpater.Admob.AdmobInterstitial",
                                     Network::admob,
                                     Format::interstitial,
                                     {"Admob Interstitial Ad Loaded"},
                                     {"Admob Interstitial Ad fail to load"}},
                      FullScreenCase{"Quillon.Adpater.OrbelAds.OrbelInterstitial",
                                     Network::orbel,
                                     Format::interstitial,
                                     {"Orbel Ads Interstitial Loaded"},
                                     {"Orbel Ads Interstitial not Loaded"}},
                      FullScreenCase{"Quillon.Adpater.AudienceNetwork.AudienceNetworkInterstitial",
                                     Network::audience_network,
                                     Format::interstitial,
                                     {"Interstitial ad loaded."},
                                     {"Interstitial ad failed to load with error:No fill"}},
                      FullScreenCase{"Quillon.Adpater.Admob.AdmobRewarded",
                                     Network::admob,
                                     Format::rewarded,
                                     {"Admob Rewarded Video Loaded"},
                                     {"Admob Rewarded Video fail to load"}},
                      FullScreenCase{"Quillon.Adpater.OrbelAds.OrbelRewarded",
                                     Network::orbel,
                                     Format::rewarded,
                                     {"OrbelAds Rewarded Ad Available"},
                                     {"OrbelAds Rewarded Ad Error: No fill"}},
                      FullScreenCase{"Quillon.Adpater.AudienceNetwork.AudienceNetworkRewarded",
                                     Network::audience_network,
                                     Format::rewarded,
                                     {"Audience Network Rewarded Video Loaded"},
                                     {"Audience Network Rewarded Video fail to load with error: No fill"}}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so the dotted
        // prefix is cut off: "Quillon.Adpater.Admob.AdmobRewarded" becomes "AdmobRewarded". The
        // last parts must stay distinct within the suite.
        const std::string name = info.param.name;
        return name.substr(name.rfind('.') + 1);
    });

struct BannerFailureCase {
    const char* name;
    Network network;
    // The whole line, ending in the SDK's own text "No fill". Wording and spacing differ between
    // adapters, so it is written out in full for each.
    std::string line;
};
void PrintTo(const BannerFailureCase& c, std::ostream* os) {
    *os << c.name;
}
class BannerFailureTest : public SdkWorld, public ::testing::WithParamInterface<BannerFailureCase> {};

// Fails the one requested load and lets the simulation run on, so that a banner put up late would
// be noticed. The log must then hold exactly one line, which rules out a success or display
// message as well.
TEST_P(BannerFailureTest, AFailedBannerLoadIsLoggedWithTheSdksTextAndShowsNothing) {
    const auto& c = GetParam();
    std::shared_ptr<BannerBase> banner = engine::ClassFactory::instance().create<BannerBase>(c.name);
    ASSERT_TRUE(banner);
    banner->Initialize(c.network == Network::orbel ? "" : "unit-b",
                       c.network == Network::orbel ? "4815162" : "", Consent::Granted);
    banner->LoadAd(NetworkType::BannerSize::Banner, NetworkType::BannerPosition::Bottom_Center);
    fail(c.network, Format::banner, "No fill");
    settle(10);
    EXPECT_TRUE(sim().shown().empty());
    EXPECT_THAT(messages(), ElementsAre(c.line));
}

INSTANTIATE_TEST_SUITE_P(
    ThreeBanners, BannerFailureTest,
    ::testing::Values(BannerFailureCase{"Quillon.Adpater.Admob.AdmobBanner", Network::admob,
                                        "Admob Banner failed to load with error: No fill"},
                      BannerFailureCase{"Quillon.Adpater.OrbelAds.OrbelBanner", Network::orbel,
                                        "Orbel Ads Banner Failed to load with error:No fill"},
                      BannerFailureCase{"Quillon.Adpater.AudienceNetwork.AudienceNetworkBanner",
                                        Network::audience_network,
                                        "Audience Network Banner failed to Load with error: No fill"}),
    [](const auto& info) {
        const std::string name = info.param.name;
        return name.substr(name.rfind('.') + 1);
    });

}  // namespace
}  // namespace adapters_test
