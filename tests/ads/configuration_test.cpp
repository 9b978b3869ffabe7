// The ad-configuration asset: reading it, its id lookup, its checks and a missing or broken resource.
#include <gtest/gtest.h>

#include <fstream>

#include "ads/mediation/base/QuillonAdsData.h"
#include "fake_adapters.h"

namespace ads_test {
namespace {

using Quillon::SO::AdSequence;
namespace Data = Quillon::QuillonAdsData;

// Points the assets folder at a temporary one holding only the given "Ad Sequence" text.
class ResourceTest : public AdsTest {
  protected:
    void SetUp() override {
        // The base set-up runs while the assets folder is still the source one; the temporary
        // folder takes over only for the test body. Tests call write before they first ask for the
        // instance, as the file is read then.
        AdsTest::SetUp();
        std::filesystem::create_directories(dir.path() / "resources");
        engine::set_assets_dir(dir.path());
    }
    void TearDown() override {
        // The folder is a process-wide setting, so it must be put back or later tests would look
        // in a directory that is deleted with this fixture.
        engine::set_assets_dir(ROBOT_GAME_SOURCE_ASSETS);
        AdsTest::TearDown();
    }
    void write(const std::string& text) {
        std::ofstream(dir.path() / "resources" / "Ad Sequence.json") << text;
    }
    testing_support::TempDir dir;
};

TEST_F(AdsTest, TheShippedAssetReadsWithoutProblems) {
    AdSequence* asset = AdSequence::Instance();
    ASSERT_NE(asset, nullptr) << ::testing::PrintToString(lines());
    EXPECT_TRUE(lines_with("Ad configuration").empty()) << ::testing::PrintToString(lines());
    EXPECT_EQ(asset->sequence.size(), 11u);
    EXPECT_TRUE(asset->FormatProblems().empty());
}

TEST_F(AdsTest, ANewAssetHoldsTheDefaults) {
    // An empty object is a valid asset: every field may be left out and then keeps its default.
    auto asset = asset_from("{}");
    EXPECT_EQ(asset->consent, NetworkType::Consent::Default);
    EXPECT_FALSE(asset->hideAds);
    EXPECT_EQ(asset->Init, NetworkType::InitializiationType::Auto);
    EXPECT_EQ(asset->logType, NetworkType::LogLevel::None);
    EXPECT_EQ(asset->platform, NetworkType::Platforms::Google);
    EXPECT_TRUE(asset->sequence.empty());
    EXPECT_EQ(asset->adIds.admobIds.Interstitial, "ca-app-pub-3940256099942544/1033173712");
    EXPECT_EQ(asset->adIds.orbelAdsIds.RewardedPlacementID, "rewardedVideo");
    const std::string an = asset->adIds.audienceNetworkIds.Banner;
    // The banner id is checked by its length and by the 17 characters it shares with the
    // interstitial id, not by its full text.
    EXPECT_EQ(an.size(), 33u);
    EXPECT_EQ(an.substr(0, 17), asset->adIds.audienceNetworkIds.Interstitial.substr(0, 17));
    EXPECT_EQ(asset->adIds.orbelAdsIds.AppId.size(), 7u);
}

TEST_F(AdsTest, BadNumbersAreRefusedWithAMessageNotAnAbort) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        // Beyond double range: the parser's out-of-range error, not only its syntax errors.
        {R"({"sequence": [{"interstitial": {"failOver": 1e309}}]})", "not valid JSON"},
        // 4294967298 is 2 once cut to 32 bits: the Audience Network interstitial. It must not be read so.
        {R"({"sequence": [{"interstitial": {"sequence": [4294967298]}}]})", "4294967298 is out of range"},
        {R"({"sequence": [{"banner": {"failOver": -4294967275}}]})", "-4294967275 is out of range"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_NO_THROW({
            const auto asset = AdSequence::Parse(c.text, "ads.json");
            EXPECT_FALSE(asset) << c.text;
            error = asset.message();
        }) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
    }
}

TEST_F(AdsTest, EnumerationsAreWrittenByName) {
    auto asset = asset_from(R"({"Init": "OnDemad", "sequence": [{"sceneName": "Paused",
        "rewarded": {"sequence": ["Orbel"], "failOver": 12}}]})");
    const auto json = asset->ToJson();
    EXPECT_EQ(json["Init"], "OnDemad");
    EXPECT_EQ(json["sequence"][0]["sceneName"], "Paused");
    EXPECT_EQ(json["sequence"][0]["rewarded"]["sequence"][0], "Orbel");
    // The failOver went in as the number 12 and comes out as a name, so a written asset does not
    // keep the spelling it was read with.
    EXPECT_EQ(json["sequence"][0]["rewarded"]["failOver"], "AudienceNetwork");
}

TEST_F(AdsTest, IdsGoToAdmobAndAudienceNetworkAppIdsToOrbel) {
    AdSequence::SetInstance(asset_from(R"({"adIds": {
        "admobIds": {"Interstitial": "a-i", "Banner": "a-b", "RewardedVideo": "a-r", "Native": "a-n"},
        "audienceNetworkIds": {"Interstitial": "f-i", "Banner": "f-b", "RewardedVideo": "f-r"},
        "orbelAdsIds": {"AppId": "o-app"}}})"));
    // Each row is a type number, its expected id and its expected app id. The tens give the format
    // (0 interstitial, 1 rewarded, 2 banner, 3 native) and the units the network (0 Admob, 1
    // Orbel, 2 AudienceNetwork), so 12 is the AudienceNetwork rewarded type. No type has both an
    // id and an app id, and 3 and 31 have neither.
    const std::vector<std::tuple<int, std::string, std::string>> table = {
        {0, "a-i", ""},    {1, "", "o-app"},  {2, "f-i", ""},  {3, "", ""},
        {10, "a-r", ""},   {11, "", "o-app"}, {12, "f-r", ""}, {20, "a-b", ""},
        {21, "", "o-app"}, {22, "f-b", ""},   {30, "a-n", ""}, {31, "", ""},
    };
    for (const auto& [type, id, appId] : table) {
        EXPECT_EQ(Data::getId(type), id) << type;
        EXPECT_EQ(Data::getAppId(type), appId) << type;
    }
    // The named constants must lead to the same entries as the plain numbers 21 and 11 in the
    // table.
    EXPECT_EQ(Data::getId(Data::BannerAdType::Orbel), "");
    EXPECT_EQ(Data::getAppId(Data::RewardedAdType::Orbel), "o-app");
}

TEST_F(AdsTest, ValidateSequenceFindsTypesInListsAndFailOversOnly) {
    auto asset = asset_from(R"({"sequence": [
        {"interstitial": {"sequence": ["Admob"], "failOver": "Admob"}},
        {"interstitial": {"sequence": [], "failOver": "Orbel"}, "rewarded": {"sequence": ["AudienceNetwork"], "failOver": "Admob"}}]})");
    // Admob is found in the first screen's list and Orbel only as the second screen's failOver.
    // AudienceNetwork is listed for rewarded alone, which is type 12 and not the interstitial type
    // 2, so the search must not match on the network by itself.
    EXPECT_TRUE(asset->validateSequence(Data::InterstitialAdType::Admob));
    EXPECT_TRUE(asset->validateSequence(Data::InterstitialAdType::Orbel));
    EXPECT_FALSE(asset->validateSequence(Data::InterstitialAdType::AudienceNetwork));
}

TEST_F(AdsTest, ValidateIconAdLooksAtTheFirstScreenOnly) {
    // With no screens there is no first one to look at, and the answer is false.
    EXPECT_FALSE(asset_from(R"({"sequence": []})")->validateIconAd());
    EXPECT_FALSE(
        asset_from(R"({"sequence": [{"iconAd": {"_enable": false}}, {"iconAd": {"_enable": true}}]})")
            ->validateIconAd());
    EXPECT_TRUE(asset_from(R"({"sequence": [{"iconAd": {"_enable": true}}]})")->validateIconAd());
}

TEST_F(ResourceTest, AConsentChangeStaysInMemoryOnly) {
    write(R"({"consent": "Revoked", "Init": "OnDemad"})");
    auto& m = world->add<Quillon::QuillonAdsMediation>("QuillonAdsMediation");
    m.GrantConsent();
    EXPECT_EQ(AdSequence::Instance()->consent, NetworkType::Consent::Granted);
    AdSequence::ResetInstance();  // as after a restart
    // ResetInstance dropped the changed asset, so this call reads the file again. It still says
    // Revoked, which shows that GrantConsent wrote nothing back.
    EXPECT_EQ(AdSequence::Instance()->consent, NetworkType::Consent::Revoked);
}

// One unusable resource and a piece of the error it must cause. The name becomes part of the
// test's name, where GoogleTest accepts only letters, digits and underscores.
struct BrokenCase {
    const char* name;
    const char* text;  // nullptr: no file at all
    const char* reason;
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of BrokenCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenResourceTest : public ResourceTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenResourceTest, LogsOneErrorAndTheMediationActsAsWithHideAds) {
    const auto& c = GetParam();
    if (c.text) write(c.text);
    auto& m = world->add<Quillon::QuillonAdsMediation>("QuillonAdsMediation");
    // These calls each depend on the asset. None may reach an adapter, and the failed load may be
    // logged once in total, not once per call.
    m.Initialize();
    m.GrantConsent();
    m.LoadAds();
    m.ShowInterstitialAd(0);
    m.ShowBanner(0);
    m.HideBanner();
    auto& icon = world->create("Icon");
    m.ShowIconAd(&icon, 0);
    m.HideIconAd(&icon);
    // Neither the show nor the hide may touch the icon object, so it keeps the active state it was
    // created with.
    EXPECT_TRUE(icon.active_self());
    EXPECT_FALSE(m.IsInitialized());
    EXPECT_TRUE(journal().empty());
    // Any further log line, of whatever severity, fails this, and the assertion also guards the
    // index below.
    ASSERT_EQ(world->log().entries.size(), 1u) << ::testing::PrintToString(lines());
    const auto& e = world->log().entries[0];
    EXPECT_EQ(e.severity, engine::Severity::error);
    EXPECT_NE(e.text.find("\"Ad Sequence\""), std::string::npos) << e.text;
    EXPECT_NE(e.text.find(c.reason), std::string::npos) << e.text;
}

// The cases run from no file at all, through text that is not JSON, to valid JSON with a bad
// value, a bad type or an unknown key. The lambda at the end names each test after its case
// instead of its index.
INSTANTIATE_TEST_SUITE_P(
    Resources, BrokenResourceTest,
    ::testing::Values(BrokenCase{"Missing", nullptr, "does not exist"},
                      BrokenCase{"NotJson", "{\"hideAds\": fals", "not valid JSON"},
                      BrokenCase{"UnknownNetwork", R"({"sequence": [{"banner": {"sequence": ["Adventa"]}}]})",
                                 "'Adventa' is not a value of Quillon.QuillonAdsData.BannerAdType"},
                      BrokenCase{"WrongType", R"({"hideAds": "no"})", "field 'hideAds'"},
                      BrokenCase{"UnknownField", R"({"hideAd": true})", "unknown field"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResourceTest, NumbersOfTheWrongFormatAreReportedWhenTheAssetLoads) {
    // Screen 0 is correct, so the reports must carry the index 1. A name is read within its own
    // format and raises no complaint, but the number 12 is taken as it stands and belongs to
    // rewarded.
    write(R"({"sequence": [
        {"interstitial": {"sequence": [], "failOver": "Admob"}, "rewarded": {"sequence": [], "failOver": "Admob"},
         "banner": {"sequence": [], "failOver": "Admob"}},
        {"interstitial": {"sequence": [12], "failOver": "Admob"}, "rewarded": {"sequence": [], "failOver": "Admob"},
         "banner": {"sequence": [], "failOver": "Admob"}, "nativeAd": {"_enable": true, "sequence": 7}}]})");
    // A number of the wrong format is only reported; the asset still loads, unlike the broken
    // resources above.
    ASSERT_NE(AdSequence::Instance(), nullptr);
    EXPECT_EQ(
        lines_with("Ad configuration"),
        (std::vector<std::string>{
            "Ad configuration \"Ad Sequence\": screen 1: interstitial sequence[0]: 12 is the AudienceNetwork "
            "rewarded type, not an interstitial one",
            "Ad configuration \"Ad Sequence\": screen 1: native sequence: 7 is no ad type of any network"}));
}

TEST_F(ResourceTest, AZeroFilledRewardedFailOverIsReported) {
    write(R"({"sequence": [{"interstitial": {"sequence": ["Admob"], "failOver": "Admob"}}]})");
    ASSERT_NE(AdSequence::Instance(), nullptr);
    const auto reported = lines_with("Ad configuration");
    // The rewarded and banner blocks are absent, so both failOvers stay 0, the Admob interstitial
    // type. That is right for interstitial only, which leaves two reports.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NE(reported[0].find("screen 0: rewarded failOver: 0 is the Admob interstitial type"),
              std::string::npos);
    EXPECT_NE(reported[1].find("screen 0: banner failOver: 0"), std::string::npos);
}

TEST_F(ResourceTest, CreateInterstitialWithoutItsTemplateLogsAnError) {
    auto& parent = world->create("Canvas");
    AdSequence::SetInstance(asset_from("{}"));
    // The temporary folder has no prefabs directory, so the template lookup fails: the result is
    // null, with one line that names the template.
    EXPECT_EQ(AdSequence::Instance()->CreateInterstitial(&parent), nullptr);
    EXPECT_EQ(lines_with("Prefabs/Interstitial").size(), 1u);
}

TEST_F(ResourceTest, CreateInterstitialCopiesTheTemplateUnderTheParent) {
    // Only the resources folder exists after SetUp, and an ofstream does not create directories.
    std::filesystem::create_directories(dir.path() / "prefabs");
    std::ofstream(dir.path() / "prefabs" / "Interstitial.json") << R"({"name": "Interstitial"})";
    auto& parent = world->create("Canvas");
    AdSequence::SetInstance(asset_from("{}"));
    engine::SceneObject* copy = AdSequence::Instance()->CreateInterstitial(&parent);
    ASSERT_NE(copy, nullptr);
    // The copy must hang under the given parent, not at the top of the scene.
    EXPECT_EQ(copy->parent(), &parent);
}

}  // namespace
}  // namespace ads_test
