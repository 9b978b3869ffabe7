// The adapter registry, the class lookup and the mediation's log rule.
#include <gtest/gtest.h>

#include "ads/mediation/NetworkInitialization.h"
#include "ads/mediation/base/Logs.h"
#include "ads/mediation/base/Validator.h"
#include "fake_adapters.h"

namespace ads_test {
namespace {

using Quillon::Base::NetworkInitialization;
using Quillon::Base::Validator;
using Quillon::Logger::Logs;
namespace Data = Quillon::QuillonAdsData;

// Gives the registry tests an asset but no mediation, so each test fills the registry itself
// through InitializeAdNetworks and can watch that one step.
class RegistryTest : public AdsTest {
  protected:
    void SetUp() override {
        AdsTest::SetUp();
        // The level has to be Full here: with no asset, or at None, plain messages are dropped and
        // the checks for "Initialized" lines would find nothing.
        Quillon::SO::AdSequence::SetInstance(asset_from(R"({"logType": "Full"})"));
    }
};

// The numbers fall into ranges by format: 0 to 3 interstitial, 10 to 12 rewarded, 20 to 22 banner
// and 30 native. Key 3 stays in the registry with a null adapter, so callers must test the adapter
// and not just the presence of the key.
TEST_F(RegistryTest, HoldsElevenKeysWithOnlyTheInHouseInterstitialEmpty) {
    int completions = 0;
    ASSERT_TRUE(Data::InitializeAdNetworks([&] { completions++; }));
    // The callback has run by the time the fill returns, so the local counter can be captured by
    // reference and read at once.
    EXPECT_EQ(completions, 1);
    const auto& networks = NetworkInitialization::dictionaryNetworks();
    std::vector<int> keys, empty;
    for (const auto& [key, adapter] : networks) {
        keys.push_back(key);
        if (!adapter) empty.push_back(key);
    }
    // The vectors are compared element by element, so this also fixes that iterating the registry
    // yields the keys in ascending order.
    EXPECT_EQ(keys, (std::vector<int>{0, 1, 2, 3, 10, 11, 12, 20, 21, 22, 30}));
    EXPECT_EQ(empty, std::vector<int>{3});
    EXPECT_EQ(lines_with("InitializeAdNetworks"),
              std::vector<std::string>{"InitializeAdNetworks Initialized"});
}

TEST_F(RegistryTest, AnAdapterThatIsNotBuiltInLeavesItsKeyEmpty) {
    // The fakes have to be chosen before the fill, which looks the adapter classes up by name
    // while it runs.
    install_fakes({0, 10});
    ASSERT_TRUE(Data::InitializeAdNetworks(nullptr));
    const auto& networks = NetworkInitialization::dictionaryNetworks();
    EXPECT_EQ(networks.size(), 11u);
    EXPECT_TRUE(networks.at(0));
    EXPECT_TRUE(networks.at(10));
    // at() throws for a missing key, so this line shows that key 2 exists and holds null. A class
    // that cannot be found does not stop the fill, unlike a class of the wrong contract.
    EXPECT_FALSE(networks.at(2));
    EXPECT_FALSE(NetworkInitialization::GetAdNetwork<Quillon::Base::InterstitialBase>(2).adapter);
}

// The registry can be filled once. A second call meets key 0, which is taken, logs one error and
// returns false without going on to the other keys or running the callback.
TEST_F(RegistryTest, ASecondFillFailsAtTheFirstKeyAndKeepsTheFirstAdapters) {
    ASSERT_TRUE(Data::InitializeAdNetworks(nullptr));
    const auto first = NetworkInitialization::dictionaryNetworks().at(0);
    // Dropping the lines of the first fill matters twice: its "Initialized" line would break the
    // check for absence, and the entry count below must cover the second fill alone.
    world->log().clear();
    bool completed = false;
    EXPECT_FALSE(Data::InitializeAdNetworks([&] { completed = true; }));
    EXPECT_FALSE(completed);
    EXPECT_FALSE(world->log().contains("InitializeAdNetworks Initialized"));
    // One entry shows that the fill stopped at the first key. Had it tried all eleven, there would
    // be an error for each.
    ASSERT_EQ(world->log().entries.size(), 1u);
    EXPECT_EQ(world->log().entries[0].severity, engine::Severity::error);
    EXPECT_EQ(NetworkInitialization::dictionaryNetworks().at(0), first);
}

// A class registered under an adapter's name that is not of the row's contract ends the fill.
class NotAnAdapter : public engine::PlainClass {};

TEST_F(RegistryTest, AClassOfAnotherContractEndsTheFill) {
    // The fill finds a class under this name, creates it and then fails to treat it as an
    // InterstitialBase. That is a different path from a name that is not found.
    engine::ClassFactory::instance().add<NotAnAdapter>("Quillon.Adpater.OrbelAds.OrbelInterstitial");
    bool completed = false;
    EXPECT_FALSE(Data::InitializeAdNetworks([&] { completed = true; }));
    EXPECT_FALSE(completed);
    EXPECT_TRUE(world->log().contains(
        "Quillon.Adpater.OrbelAds.OrbelInterstitial is not of the contract InterstitialBase"));
    // A count of 0 means that no entry was made for key 2, whereas a class that is not built in
    // leaves the key present with a null adapter.
    EXPECT_EQ(NetworkInitialization::dictionaryNetworks().count(2), 0u);
}

// Covers both forms of the lookup. The plain form says whether a class of that name exists; the
// typed form also creates it and checks its contract, reporting through instance and failed.
TEST_F(RegistryTest, ValidatorFindsExactlyTheBuiltInClasses) {
    EXPECT_TRUE(Validator::validateScript("Quillon.Adpater.Admob", "AdmobInterstitial"));
    EXPECT_FALSE(Validator::validateScript("Quillon.Adpater.QuillonAds", "QuillonInterstitial"));
    // Namespace and class name are both dotted text, so a name that starts with a real class but
    // has a further part must still be refused.
    EXPECT_FALSE(Validator::validateScript("Quillon.Adpater", "Admob.AdmobInterstitial.Extra"));
    auto made = Validator::validateScript<Quillon::Base::RewardedBase>("Quillon.Adpater.Admob.AdmobRewarded");
    EXPECT_TRUE(made.instance);
    // AdmobBanner exists but is not a RewardedBase. The result then has no instance and failed
    // set, which lets a caller tell a wrong type from an absent class.
    auto wrong =
        Validator::validateScript<Quillon::Base::RewardedBase>("Quillon.Adpater.Admob", "AdmobBanner");
    EXPECT_FALSE(wrong.instance);
    EXPECT_TRUE(wrong.failed);
    EXPECT_TRUE(Quillon::SO::AdSequence::ValidateAdmob());
    EXPECT_TRUE(Quillon::SO::AdSequence::ValidateAudienceNetwork());
    EXPECT_TRUE(Quillon::SO::AdSequence::ValidateOrbelAds());
    EXPECT_FALSE(Quillon::SO::AdSequence::ValidateQuillon());
    // Key 10 is the AdMob rewarded adapter. With that one left, ValidateAdmob turns false, so a
    // single class of a network is not enough for it.
    install_fakes({10});
    EXPECT_FALSE(Quillon::SO::AdSequence::ValidateAdmob());
}

// The list passed in is the memory of what has been initialised. The first call adds 21 to it; the
// second finds 21 there and returns false without calling the adapter again.
TEST_F(RegistryTest, InitializeAdInitialisesOncePerListWithTheAssetsIds) {
    ASSERT_TRUE(Data::InitializeAdNetworks(nullptr));
    std::vector<int32_t> listA;
    const auto granted = NetworkType::Consent::Granted;
    EXPECT_TRUE(NetworkInitialization::InitializeAd(Data::BannerAdType::Orbel, listA, 2, granted));
    EXPECT_FALSE(NetworkInitialization::InitializeAd(Data::BannerAdType::Orbel, listA, 2, granted));
    EXPECT_EQ(states()[21].initializations, 1);
    EXPECT_EQ(listA, std::vector<int32_t>{21});
    EXPECT_EQ(states()[21].id, "");
    EXPECT_EQ(states()[21].appId, "4815162");
    EXPECT_EQ(states()[21].consent, granted);
    // One line after two calls: the refused repeat does not log a second "Initialized".
    EXPECT_EQ(lines_with("Orbel Banner Initialized").size(), 1u);

    // The same list already holds 21, yet 30 is accepted, because the check is on the number and
    // not on whether the list is empty.
    EXPECT_TRUE(NetworkInitialization::InitializeAd(Data::NativeAdType::Admob, listA, 3, granted));
    EXPECT_EQ(states()[30].id, "ca-app-pub-3940256099942544/2247696110");
    EXPECT_TRUE(world->log().contains("Admob Native Initialized"));
}

TEST_F(RegistryTest, InitializeAdRefusesTheInHouseInterstitialAndUnknownFormatsSilently) {
    ASSERT_TRUE(Data::InitializeAdNetworks(nullptr));
    // At level Full the fill itself logs a line, which would spoil the check for an empty log at
    // the end.
    world->log().clear();
    std::vector<int32_t> list;
    const auto consent = NetworkType::Consent::Default;
    auto quillon =
        NetworkInitialization::InitializeAd(Data::InterstitialAdType::QuillonAds, list, 0, consent);
    EXPECT_FALSE(quillon);
    // A false result has two meanings. Here failed is false as well, so this is a quiet refusal;
    // the lookup of a wrong type sets failed and logs an error.
    EXPECT_FALSE(quillon.failed);
    auto format4 = NetworkInitialization::InitializeAd(Data::InterstitialAdType::Admob, list, 4, consent);
    EXPECT_FALSE(format4);
    EXPECT_FALSE(format4.failed);
    // A refused number must not enter the list, or it would count as initialised from then on.
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(journal().empty());
    EXPECT_TRUE(world->log().entries.empty());
}

// Number 0 is in the registry, but its adapter is an interstitial and the call asks for a rewarded
// one. The mismatch is found before the adapter is called or the list is changed.
TEST_F(RegistryTest, ANumberOfAnotherFormatFailsTheLookupWithAnError) {
    ASSERT_TRUE(Data::InitializeAdNetworks(nullptr));
    std::vector<int32_t> list;
    // A zero-filled rewarded entry: 0 is the AdMob interstitial.
    auto r = NetworkInitialization::InitializeAd(0, list, NetworkInitialization::rewardedVideoID,
                                                 NetworkType::Consent::Default);
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.failed);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(states()[0].initializations, 0);
    ASSERT_EQ(lines_with("Ad type 0").size(), 1u);
    EXPECT_EQ(world->log().entries.back().severity, engine::Severity::error);
}

// One row of the log rule: the asset's logType, the severity of a line and whether the line should
// reach the log.
struct LogCase {
    const char* level;
    engine::Severity severity;
    bool printed;
};
// googletest finds this overload by the type's namespace and uses it to name the failing row, in
// place of a dump of bytes.
void PrintTo(const LogCase& c, std::ostream* os) {
    *os << c.level << " " << engine::severity_name(c.severity);
}

class LogRuleTest : public AdsTest, public ::testing::WithParamInterface<LogCase> {};

TEST_P(LogRuleTest, PrintsByLevelAndSeverity) {
    const LogCase c = GetParam();
    Quillon::SO::AdSequence::SetInstance(asset_from(std::string(R"({"logType": ")") + c.level + "\"}"));
    Logs::ShowLog("probe line", c.severity);
    // This has to be an ASSERT: if a line that should print is missing, the log may be empty and
    // back() below must not be reached.
    ASSERT_EQ(world->log().count("probe line"), c.printed ? 1u : 0u);
    if (c.printed) {
        EXPECT_EQ(world->log().entries.back().severity, c.severity);
    }
}

// Full is not a threshold that lets through whatever is more severe: assertion and exception are
// dropped even there. None lets errors through and drops warnings and messages.
INSTANTIATE_TEST_SUITE_P(Levels, LogRuleTest,
                         ::testing::Values(LogCase{"None", engine::Severity::error, true},
                                           LogCase{"None", engine::Severity::warning, false},
                                           LogCase{"None", engine::Severity::message, false},
                                           LogCase{"Full", engine::Severity::error, true},
                                           LogCase{"Full", engine::Severity::warning, true},
                                           LogCase{"Full", engine::Severity::message, true},
                                           LogCase{"Full", engine::Severity::assertion, false},
                                           LogCase{"Full", engine::Severity::exception, false}));

// A null asset behaves like level None, so errors raised before an asset is set still appear.
TEST_F(AdsTest, WithoutAnAssetOnlyErrorsPrint) {
    Quillon::SO::AdSequence::SetInstance(nullptr);
    Logs::ShowLog("quiet line", engine::Severity::message);
    Logs::ShowLog("loud line", engine::Severity::error);
    EXPECT_FALSE(world->log().contains("quiet line"));
    EXPECT_TRUE(world->log().contains("loud line"));
}

}  // namespace
}  // namespace ads_test
