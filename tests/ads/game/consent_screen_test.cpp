// The game's privacy screen over the menu, switched on by the ad configuration: the networks wait for
// the player's choice, start with the signals it makes, and the saves keep it; the settings open it
// again.
#include <gtest/gtest.h>

#include <fstream>

#include "ads/adapters/Privacy.h"
#include "ads/mediation/ConsentScreen.h"
#include "ads/mediation/QuillonAdsMediation.h"
#include "ads/mediation/base/AdSequence.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui.h"
#include "platform/sdk/common/ad_sim.h"
#include "support/mediation.h"
#include "support/world.h"

namespace consent_screen_test {
namespace {

using Quillon::ConsentScreen;
using Quillon::QuillonAdsMediation;
using Quillon::Base::NetworkType;
using Quillon::SO::AdSequence;

constexpr int64_t kNow = 1798848000;  // 2027-01-02 00:00 UTC

// The shipped configuration with the privacy screen switched on.
std::shared_ptr<AdSequence> asking() {
    auto text = engine::read_file("assets/resources/Ad Sequence.json");
    EXPECT_TRUE(text);
    auto data = nlohmann::json::parse(text ? *text : "{}");
    data["Init"] = "OnDemad";
    data["consentScreen"] = {
        {"enable", true}, {"settingsPanel", "Canvas/SettingsPanel"}, {"cmpId", 300}, {"vendors", {89, 755}}};
    auto asset = AdSequence::FromJson(data, "Ad Sequence.json");
    EXPECT_TRUE(asset) << asset.message();
    return asset ? *asset : nullptr;
}

// The bits of a consent string (base64url), for reading its fields back.
std::vector<bool> bits_of(const std::string& text) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::vector<bool> bits;
    for (char c : text) {
        const auto v = alphabet.find(c);
        EXPECT_NE(v, std::string::npos) << c;
        for (int i = 5; i >= 0; --i) bits.push_back(((v >> i) & 1) != 0);
    }
    return bits;
}
uint64_t field(const std::vector<bool>& bits, size_t at, int width) {
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 1) | (at + i < bits.size() && bits[at + i] ? 1 : 0);
    return v;
}

class ConsentScreenInTheMenu : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::reset_mediation();
        QuillonAdsMediation::SetWallClock([] { return kNow + 3600; });
    }
    void TearDown() override {
        world.reset();
        QuillonAdsMediation::SetWallClock(nullptr);
        testing_support::reset_mediation();
    }
    void open_menu() {
        world.reset();
        testing_support::reset_mediation();
        AdSequence::SetInstance(asking());
        testing_support::WorldOptions options;
        options.prefs_path = dir.path() / "prefs.json";
        world = std::make_unique<testing_support::World>(options);
        ASSERT_EQ(world->load_scene("MainMenu"), "");
        world->step_seconds(1);
    }
    void click(std::string_view path) { world->click(path, 1); }
    ad_sim::AdSim& sim() { return world->engine().module<ad_sim::AdSim>(); }
    size_t calls(const std::string& operation) {
        size_t n = 0;
        for (const auto& c : sim().calls()) n += c.operation == operation;
        return n;
    }
    std::string text(std::string_view path) {
        engine::SceneObject* o = world->find(path);
        return o && o->get_component<engine::Text>() ? o->get_component<engine::Text>()->text : "";
    }
    testing_support::TempDir dir;
    std::unique_ptr<testing_support::World> world;
};

TEST_F(ConsentScreenInTheMenu, TheFirstRunAsksBeforeAnyNetworkStartsAndTheAnswerStartsThemWithIt) {
    ASSERT_NO_FATAL_FAILURE(open_menu());
    auto* m = QuillonAdsMediation::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->IsInitialized());
    EXPECT_TRUE(m->AwaitingConsent());
    EXPECT_TRUE(sim().calls().empty()) << "no network hears of the player before the choice";
    for (const auto& e : world->log().entries)
        EXPECT_NE(e.severity, engine::Severity::error) << e.text << ": waiting for the choice is no fault";
    ASSERT_NE(world->find("ConsentScreen/Shade/Box/Accept"), nullptr);

    // The hint follows the input in use.
    EXPECT_EQ(text("ConsentScreen/Shade/Box/Hint").rfind("Click Accept or Refuse.", 0), 0u);
    auto& input = world->engine().module<engine::InputSystem>();
    input.touch(0, {5, 5}, true);
    world->step(2);
    input.touch(0, {5, 5}, false);
    world->step(2);
    EXPECT_EQ(text("ConsentScreen/Shade/Box/Hint").rfind("Tap Accept or Refuse.", 0), 0u);
    EXPECT_TRUE(m->AwaitingConsent()) << "a tap on the shade answers nothing";

    ASSERT_NO_FATAL_FAILURE(click("ConsentScreen/Shade/Box/Accept"));
    EXPECT_EQ(world->find("ConsentScreen"), nullptr);
    EXPECT_TRUE(m->IsInitialized());
    const auto& p = m->Privacy();
    EXPECT_EQ(p.gdpr, NetworkType::Consent::Granted);
    EXPECT_EQ(p.usPrivacy, "1YNN");
    EXPECT_FALSE(p.childDirected);
    EXPECT_FALSE(p.underAgeOfConsent);
    // Each network got the choice with its first request, and the menu's banner asked meanwhile shows.
    std::string admob;
    for (const auto& c : sim().calls())
        if (c.network == ad_sim::Network::admob && c.operation == "InterstitialAd.LoadAd" && admob.empty())
            admob = c.detail;
    EXPECT_EQ(admob, "IABTCF_TCString=" + p.tcfString + ", us_privacy=1YNN");
    EXPECT_EQ(sim().orbel_metadata().front().values.at("consent"), "true");
    EXPECT_EQ(calls("BannerView.LoadAd"), 1u);

    // The consent string says so: version 2, the day of the choice, the CMP, every purpose, the vendors.
    const auto bits = bits_of(p.tcfString);
    EXPECT_EQ(field(bits, 0, 6), 2u);
    EXPECT_EQ(field(bits, 6, 36), static_cast<uint64_t>(kNow) * 10) << "the day, not the hour";
    EXPECT_EQ(field(bits, 78, 12), 300u) << "cmpId";
    EXPECT_EQ(field(bits, 108, 12), static_cast<uint64_t>((('E' - 'A') << 6) | ('N' - 'A'))) << "language";
    EXPECT_EQ(field(bits, 152, 24), 0xFFE000u) << "purposes 1 to 11";
    EXPECT_EQ(field(bits, 213, 16), 755u) << "the highest vendor";
    EXPECT_EQ(field(bits, 229, 1), 0u) << "a bit field";
    EXPECT_TRUE(bits[230 + 88]);
    EXPECT_TRUE(bits[230 + 754]);
    EXPECT_FALSE(bits[230 + 89]);

    // The saves keep it: the next start asks nothing and the networks start at once with it.
    world->prefs().commit();
    const auto tcf = p.tcfString;
    ASSERT_NO_FATAL_FAILURE(open_menu());
    m = QuillonAdsMediation::Instance();
    EXPECT_TRUE(m->IsInitialized());
    EXPECT_EQ(world->find("ConsentScreen"), nullptr);
    EXPECT_EQ(m->Privacy().tcfString, tcf);
    EXPECT_GE(calls("InterstitialAd.LoadAd"), 1u);
    EXPECT_EQ(calls("BannerView.LoadAd"), 1u);
}

TEST_F(ConsentScreenInTheMenu, TheSettingsOpenItAgainAndANewAnswerReachesTheNetworksInPlay) {
    ASSERT_NO_FATAL_FAILURE(open_menu());
    ASSERT_NO_FATAL_FAILURE(click("ConsentScreen/Shade/Box/Accept"));
    auto* m = QuillonAdsMediation::Instance();
    ASSERT_TRUE(m->IsInitialized());
    const size_t loads = calls("InterstitialAd.LoadAd");

    ASSERT_NO_FATAL_FAILURE(click("Canvas/MainPanel/Settings"));
    ASSERT_NE(world->find("Canvas/SettingsPanel/PrivacyChoices"), nullptr);
    EXPECT_EQ(text("Canvas/SettingsPanel/PrivacyChoices/Label"), "Privacy choices");
    ASSERT_NO_FATAL_FAILURE(click("Canvas/SettingsPanel/PrivacyChoices"));
    ASSERT_NE(world->find("ConsentScreen"), nullptr);
    EXPECT_EQ(text("ConsentScreen/Shade/Box/Age/Label"), "Age: 16 or over") << "the choice in force";
    ASSERT_NO_FATAL_FAILURE(click("ConsentScreen/Shade/Box/Sale"));
    ASSERT_NO_FATAL_FAILURE(click("ConsentScreen/Shade/Box/Refuse"));
    EXPECT_EQ(world->find("ConsentScreen"), nullptr);
    EXPECT_EQ(m->Privacy().gdpr, NetworkType::Consent::Revoked);
    EXPECT_EQ(m->Privacy().usPrivacy, "1YYN");
    EXPECT_GT(calls("InterstitialAd.LoadAd"), loads) << "ads loaded under the old choice are replaced";
    std::string orbel;
    for (const auto& r : sim().orbel_metadata())
        if (r.category == "gdpr" && r.values.count("consent")) orbel = r.values.at("consent");
    EXPECT_EQ(orbel, "false");
    for (const auto& e : world->log().entries)
        EXPECT_NE(e.severity, engine::Severity::error) << e.text << ": the mediation starts once";

    // Back in the menu after a level, the button is there again, once.
    world->prefs().set_int("Level", 0);
    ASSERT_EQ(world->load_scene("gameplay_new"), "");
    world->step_seconds(1);
    ASSERT_EQ(world->load_scene("MainMenu"), "");
    world->step_seconds(1);
    engine::SceneObject* settings = nullptr;
    for (engine::SceneObject* root : world->engine().roots())
        if (root->name == "Canvas") settings = &root->transform().find("SettingsPanel")->object();
    ASSERT_NE(settings, nullptr);
    size_t buttons = 0;
    for (auto* c : settings->transform().children()) buttons += c->object().name == "PrivacyChoices";
    EXPECT_EQ(buttons, 1u);
}

// A saved choice that no longer reads (cut short, or a value of another type) is no answer: the player
// is asked again before any network hears of them, and the new answer is the one saved.
TEST_F(ConsentScreenInTheMenu, ADamagedSavedChoiceIsAskedAgainBeforeAnyNetworkStarts) {
    for (const char* damaged : {R"({"gdpr": "Gran)", R"({"gdpr": 3, "usPrivacy": "1YNN"})"}) {
        std::ofstream(dir.path() / "ad_privacy.json", std::ios::trunc) << damaged;
        ASSERT_NO_FATAL_FAILURE(open_menu());
        auto* m = QuillonAdsMediation::Instance();
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->AwaitingConsent()) << damaged;
        EXPECT_FALSE(m->IsInitialized()) << damaged;
        EXPECT_TRUE(sim().calls().empty()) << damaged;
        EXPECT_TRUE(world->log().contains("ad_privacy.json cannot be read; they are asked again")) << damaged;
        ASSERT_NO_FATAL_FAILURE(click("ConsentScreen/Shade/Box/Refuse"));
        EXPECT_TRUE(m->IsInitialized()) << damaged;
        EXPECT_EQ(m->Privacy().gdpr, NetworkType::Consent::Revoked) << damaged;
        EXPECT_TRUE(m->HasSavedPrivacy()) << damaged;
    }
}

// What each answer makes of the signals: a player under 16 is never asked to consent alone, and the
// US sale of their data is refused for them.
TEST(ConsentScreenSignals, EachAgeAndAnswerGivesItsSignals) {
    testing_support::reset_mediation();
    auto asset = asking();
    AdSequence::SetInstance(asset);
    testing_support::World world;
    QuillonAdsMediation::SetWallClock([] { return kNow; });
    struct Case {
        ConsentScreen::Age age;
        bool saleRefused, yes;
        NetworkType::Consent gdpr;
        const char* usPrivacy;
        bool child, underAge;
    };
    using A = ConsentScreen::Age;
    using C = NetworkType::Consent;
    const Case cases[] = {
        {A::Adult, false, true, C::Granted, "1YNN", false, false},
        {A::Adult, true, true, C::Granted, "1YYN", false, false},
        {A::Adult, false, false, C::Revoked, "1YNN", false, false},
        {A::Teen, false, true, C::Revoked, "1YYN", false, true},
        {A::Child, false, true, C::Revoked, "1YYN", true, true},
    };
    auto& screen = world.add<ConsentScreen>("screen");
    for (const auto& c : cases) {
        screen.age = c.age;
        screen.saleRefused = c.saleRefused;
        const auto p = screen.Signals(c.yes);
        EXPECT_EQ(p.gdpr, c.gdpr) << static_cast<int>(c.age) << c.yes;
        EXPECT_EQ(p.usPrivacy, c.usPrivacy) << static_cast<int>(c.age) << c.yes;
        EXPECT_EQ(p.childDirected, c.child);
        EXPECT_EQ(p.underAgeOfConsent, c.underAge);
        // No purpose and no vendor without a consent.
        const auto bits = bits_of(p.tcfString);
        EXPECT_EQ(field(bits, 152, 24) != 0, c.gdpr == C::Granted);
        EXPECT_EQ(field(bits, 213, 16) != 0, c.gdpr == C::Granted);
    }
    // A game made for children treats every player as a child.
    asset->consentScreen.childDirected = true;
    screen.age = A::Adult;
    EXPECT_TRUE(screen.Signals(true).childDirected);
    EXPECT_EQ(screen.Signals(true).gdpr, C::Revoked);
    QuillonAdsMediation::SetWallClock(nullptr);
    testing_support::reset_mediation();
}

}  // namespace
}  // namespace consent_screen_test
