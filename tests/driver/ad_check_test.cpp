// The ad-configuration check behind robot-game --check-ads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ads/mediation/AdConfigurationCheck.h"
#include "app/driver/driver.h"
#include "support/world.h"

namespace {

using testing_support::World;

// Gives ad configurations to Quillon::CheckAdConfiguration and compares the list of problem texts
// it returns, where an empty list means a sound configuration. The input is the shipped asset, a
// fixture, a file in a temporary folder or text passed through check_text, and the JSON examples
// in the documentation are checked the same way. The last test reaches the checker through the
// driver's command line.
const std::filesystem::path kShipped =
    std::filesystem::path(ROBOT_GAME_SOURCE_ASSETS) / "resources" / "Ad Sequence.json";

TEST(AdConfigurationCheck, TheShippedAssetHasNoProblems) {
    EXPECT_EQ(Quillon::CheckAdConfiguration(kShipped), std::vector<std::string>{});
}

TEST(AdConfigurationCheck, ListsEveryProblemOfABrokenFile) {
    // The whole list is compared, so wording and order are both fixed, with the screens in
    // ascending order. The driver test at the end expects the total of 11 for this same fixture,
    // so a problem added here changes that number too.
    EXPECT_EQ(Quillon::CheckAdConfiguration(World::fixture_path("ads_broken")),
              (std::vector<std::string>{
                  "screen 0: interstitial sequence[1]: 'Adventa' names no interstitial network",
                  "screen 0: interstitial sequence[2]: 12 is the AudienceNetwork rewarded type, not an "
                  "interstitial one",
                  "screen 0: rewarded sequence[0]: 0 is the Admob interstitial type, not a rewarded one",
                  "screen 0: banner failOver: 99 is no ad type of any network",
                  "screen 0: interstitial sequence: Admob is listed twice",
                  "screen 1: names no network for any ad format",
                  "screen 1: rewarded failOver: 0 is the Admob interstitial type, not a rewarded one",
                  "screen 1: banner failOver: 0 is the Admob interstitial type, not a banner one",
                  "screen 2: rewarded sequence[0]: 'QuillonAds' names no rewarded network",
                  "screen 2: native sequence: expected a network name or number, got true",
                  "screen 2: interstitial: no network of the list has an adapter in this build (QuillonAds)",
              }));
}

TEST(AdConfigurationCheck, ReportsNetworkProblemsAndTheFirstOtherFault) {
    const auto file = World::fixture_path("ads_broken_field");
    const auto problems = Quillon::CheckAdConfiguration(file);
    // An ASSERT, because the lines below index the list and would read past its end if it were
    // shorter.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "screen 0: rewarded sequence[0]: 'Nimbus' names no rewarded network");
    // A fault found by the reader comes after the network problems and starts with the file's
    // path, while network problems start with the screen.
    EXPECT_EQ(problems[1], file.string() + ", field 'hideAds': expected true or false, got a string");
}

TEST(AdConfigurationCheck, AnUnreadableOrInvalidFileIsOneProblem) {
    testing_support::TempDir dir;
    const auto missing = dir.path() / "none.json";
    EXPECT_EQ(Quillon::CheckAdConfiguration(missing),
              std::vector<std::string>{missing.string() + ": the file cannot be read: it does not exist"});
    const auto bad = dir.path() / "bad.json";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the checker opens the file.
    std::ofstream(bad) << "{\"sequence\": [";
    const auto problems = Quillon::CheckAdConfiguration(bad);
    ASSERT_EQ(problems.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The JSON parser's own wording after the prefix is left open.
    EXPECT_EQ(problems[0].rfind(bad.string() + ": not valid JSON: ", 0), 0u) << problems[0];
}

// The problems of a configuration given as text, its pictures found among the game's.
std::vector<std::string> check_text(const std::string& text, size_t screensUsed = 0) {
    // The folder has to outlive the check, and it does, since it is destroyed only on return. The
    // problems are returned as strings of their own and do not depend on it.
    testing_support::TempDir dir;
    const auto file = dir.path() / "ads.json";
    std::ofstream(file) << text;
    // The second argument gives the asset root and the number of screens the game asks for. The
    // default of 0 makes no demand on the number of screens, while 2 with a one-screen file is a
    // problem.
    return Quillon::CheckAdConfiguration(file, {ROBOT_GAME_SOURCE_ASSETS, screensUsed});
}

TEST(AdConfigurationCheck, EveryFaultOfTheReaderIsListedNotOnlyTheFirst) {
    // Holds four separate faults: a string for a flag, an unknown log type, a misspelt key and a
    // fractional BannerSize. The failOver entries are valid, so that no network problem adds to
    // the count.
    const auto problems = check_text(R"({"hideAds": "no", "logType": "Loud", "loadTimout": 3,
        "sequence": [{"interstitial": {"failOver": "Admob"}, "rewarded": {"failOver": "Admob"},
                      "banner": {"BannerSize": 3.5, "failOver": "Admob"}}]})");
    ASSERT_EQ(problems.size(), 4u) << ::testing::PrintToString(problems);
    EXPECT_NE(problems[0].find("field 'hideAds': expected true or false"), std::string::npos) << problems[0];
    // In the order of the keys.
    EXPECT_NE(problems[1].find("did you mean 'loadTimeout'?"), std::string::npos) << problems[1];
    // In the text logType stands before loadTimout, but it is reported after it, because the keys
    // come in alphabetical order.
    EXPECT_NE(problems[2].find("field 'logType'"), std::string::npos) << problems[2];
    EXPECT_NE(problems[3].find("field 'sequence[0].banner.BannerSize'"), std::string::npos) << problems[3];
}

TEST(AdConfigurationCheck, TheIconIsLookedForBesideTheCheckedFile) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.path() / "resources");
    std::filesystem::create_directories(dir.path() / "sprites");
    std::filesystem::copy_file(
        std::filesystem::path(ROBOT_GAME_SOURCE_ASSETS) / "sprites" / "promo_gate_runner.png",
        dir.path() / "sprites" / "icon.png");
    // No asset root is passed in this test, so it follows from the file's place: for
    // dir/resources/ads.json the icon "sprites/icon.png" is looked up as dir/sprites/icon.png.
    const auto file = dir.path() / "resources" / "ads.json";
    std::ofstream(file)
        << R"({"_icon": "sprites/icon.png", "sequence": [{"interstitial": {"failOver": "Admob"},
               "rewarded": {"failOver": "Admob"}, "banner": {"failOver": "Admob"}}]})";
    EXPECT_EQ(Quillon::CheckAdConfiguration(file), std::vector<std::string>{});
    // Only the picture changes between the two checks, so the one problem that follows must come
    // from it.
    std::filesystem::remove(dir.path() / "sprites" / "icon.png");
    const auto problems = Quillon::CheckAdConfiguration(file);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("cannot load asset 'sprites/icon.png'"), std::string::npos) << problems[0];
}

TEST(AdConfigurationCheck, RepeatedNetworksBadIdsAndTooFewScreensAreProblems) {
    const std::string rewarded = R"("rewarded": {"sequence": ["Admob"], "failOver": "Orbel"})";
    const std::string banner = R"("banner": {"failOver": "Admob"})";
    // A sound screen that uses Admob, Orbel and AudienceNetwork, so the id cases below can put a
    // bad id under each of them. It keeps its opening brace, which the duplicate-name case cuts
    // off with substr(1) to put a name in front of the other keys.
    const std::string screen =
        R"({"interstitial": {"sequence": ["Admob", "Orbel"], "failOver": "AudienceNetwork"},
        "banner": {"sequence": ["Admob"], "failOver": "Orbel"}, )" +
        rewarded + "}";
    // Adds the comma only when there are top-level fields, since a leading comma would make the
    // JSON invalid.
    auto file = [&](const std::string& top, const std::string& s) {
        return "{" + top + (top.empty() ? "" : ", ") + "\"sequence\": [" + s + "]}";
    };
    // The unchanged screen must pass first, or a problem found below could not be put down to the
    // change its case makes.
    EXPECT_EQ(check_text(file("", screen), 1), std::vector<std::string>{});
    // Each text has exactly one fault. In the first, Orbel is both the second entry and the
    // failOver, and only the repeated Admob is reported. In the second, Orbel is the first entry
    // and the failOver, and that is the problem: a failOver is compared with the first of the
    // sequence.
    struct Case {
        std::string text;
        size_t screensUsed;
        const char* problem;
    } cases[] = {
        {file("", R"({"interstitial": {"sequence": ["Admob", "Orbel", "Admob"], "failOver": "Orbel"}, )" +
                      rewarded + ", " + banner + "}"),
         0, "screen 0: interstitial sequence: Admob is listed twice"},
        {file(
             "",
             R"({"interstitial": {"failOver": "Admob"}, "rewarded": {"sequence": ["Orbel"], "failOver": "Orbel"}, )" +
                 banner + "}"),
         0, "screen 0: rewarded failOver: Orbel is already the first of the sequence"},
        {file(R"("adIds": {"admobIds": {"Interstitial": ""}})", screen), 0,
         "adIds.admobIds.Interstitial: the id is empty"},
        {file(R"("adIds": {"admobIds": {"Banner": "ca-app-pub-123/456"}})", screen), 0,
         "adIds.admobIds.Banner: 'ca-app-pub-123/456' is not a Admob id"},
        {file(R"("adIds": {"audienceNetworkIds": {"Interstitial": "12345"}})", screen), 0,
         "adIds.audienceNetworkIds.Interstitial: '12345' is not a AudienceNetwork id"},
        {file(R"("adIds": {"orbelAdsIds": {"AppId": "game one"}})", screen), 0,
         "adIds.orbelAdsIds.AppId: 'game one' is not a Orbel id"},
        {file(R"("adIds": {"orbelAdsIds": {"BannerPlacementID": ""}})", screen), 0,
         "adIds.orbelAdsIds.BannerPlacementID: the id is empty"},
        {file("", screen), 2, "sequence: 1 screens, but the game asks for screens 0 to 1"},
        {file("", R"({"name": "Shop", )" + screen.substr(1) + R"(, {"name": "Shop", )" + screen.substr(1)), 0,
         "screen 1: name 'Shop' is also the name of screen 0"},
    };
    for (const auto& c : cases) {
        const auto problems = check_text(c.text, c.screensUsed);
        // More than one problem fails as well, so a case also shows that its change sets off no
        // other rule. A failure here ends the test, and the remaining cases are not run.
        ASSERT_EQ(problems.size(), 1u) << c.text << "\n" << ::testing::PrintToString(problems);
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
    // Ids of a network no screen uses are not checked.
    EXPECT_EQ(check_text(file(R"("adIds": {"admobIds": {"Native": ""}})", screen), 1),
              std::vector<std::string>{});
}

TEST(AdConfigurationCheck, ReportsValuesTheReaderTakesButTheMediationCannotUse) {
    // A sound screen; each case changes one thing.
    const std::string ok = R"("interstitial": {"failOver": "Admob"}, "rewarded": {"failOver": "Admob"},
        "banner": {"failOver": "Admob"})";
    // Several cases append a second banner, rewarded or interstitial object after the sound ones.
    // They rely on the later of two equal keys being the one that is read.
    auto file = [&](const std::string& top, const std::string& screen) {
        return "{" + top + (top.empty() ? "" : ", ") + "\"sequence\": [{" + screen + "}]}";
    };
    struct Case {
        std::string text;
        const char* problem;  // a part of the one problem expected
    };
    // 4294967298 is 2^32 + 2 and would turn into 2 if cut to 32 bits, so it has to be refused at
    // its full size. The last case sets Init as well as the privacy screen: without it the problem
    // of the case before would be reported too, and cmpId would not be the only one.
    const Case cases[] = {
        {file(R"("consent": 7)", ok),
         "consent: 7 is not a value of Quillon.Base.NetworkType.Consent (Granted, Revoked, Default)"},
        {file(R"("Init": 2)", ok), "Init: 2 is not a value of"},
        {file(R"("logType": -1)", ok), "logType: -1 is not a value of"},
        {file("", ok + R"(, "banner": {"BannerSize": 5, "failOver": "Admob"})"),
         "screen 0: banner BannerSize: 5 is not a value of"},
        {file("", ok + R"(, "banner": {"bannerPosition": 6, "failOver": "Admob"})"),
         "screen 0: banner bannerPosition: 6 is not a value of"},
        {file(R"("_url": "javascript:void")", ok), "_url: 'javascript:void' would be refused"},
        // A flag of the wrong type is the reader's problem, not a crash of the checker.
        {file("", ok + R"(, "nativeAd": {"_enable": "yes"})"),
         "field 'sequence[0].nativeAd._enable': expected true or false"},
        {file("", ok + R"(, "interstitial": {"sequence": [4294967298], "failOver": "Admob"})"),
         "4294967298 is out of range"},
        // The optional fields are checked like the others.
        {file(R"("loadRetry": {"factor": 0.5, "maxTries": 3})", ok), "loadRetry.factor: 0.5 is not a factor"},
        {file(R"("loadRetry": {"jitter": 2})", ok), "loadRetry.jitter: 2 is not a share from 0 to 1"},
        {file(R"("loadRetry": {"maxTries": -1})", ok), "loadRetry.maxTries: -1 is not a count"},
        {file(R"("loadTimeout": -3)", ok), "loadTimeout: -3 is not a number of seconds"},
        {file(R"("interstitialPacing": {"minInterval": -45})", ok), "interstitialPacing.minInterval: -45"},
        {file(R"("interstitialPacing": {"maxPerSession": "many"})", ok),
         "field 'interstitialPacing.maxPerSession': expected an integer"},
        {file(R"("bannerFailOver": "yes")", ok), "field 'bannerFailOver': expected true or false"},
        {file("", ok + R"(, "interstitial": {"failOver": "Admob", "cap": {"perDay": -1}})"),
         "screen 0: interstitial cap.perDay: -1 is not a count"},
        {file("", ok + R"(, "rewarded": {"failOver": "Admob", "rewardAmount": -5})"),
         "screen 0: rewarded rewardAmount: -5 is not an amount"},
        // The privacy screen asks before the networks start, which Auto does at once.
        {file(R"("consentScreen": {"enable": true})", ok), "consentScreen.enable: the privacy screen asks"},
        {file(R"("Init": "OnDemad", "consentScreen": {"enable": true, "cmpId": 5000})", ok),
         "consentScreen.cmpId"},
    };
    EXPECT_EQ(check_text(file("", ok)), std::vector<std::string>{});
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        // The list is declared outside the macro so that it can be used afterwards. If the checker
        // throws, the list stays empty and the size check below fails with the text of the case.
        EXPECT_NO_THROW(problems = check_text(c.text)) << c.text;
        ASSERT_EQ(problems.size(), 1u) << c.text << "\n" << ::testing::PrintToString(problems);
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
    // One list can break two rules at once: its only network has no adapter, and that network is
    // also its own failOver. Both are reported, the missing adapter first.
    EXPECT_EQ(check_text(file(
                  "", ok + R"(, "interstitial": {"sequence": ["QuillonAds"], "failOver": "QuillonAds"})")),
              (std::vector<std::string>{
                  "screen 0: interstitial: no network of the list has an adapter in this build (QuillonAds)",
                  "screen 0: interstitial failOver: QuillonAds is already the first of the sequence"}));
    // One usable network beside the missing one is enough.
    EXPECT_EQ(
        check_text(file("", ok + R"(, "interstitial": {"sequence": ["QuillonAds"], "failOver": "Orbel"})")),
        std::vector<std::string>{});
}

TEST(AdConfigurationCheck, TheCompleteExampleOfTheDataDocumentationPasses) {
    const auto doc = std::filesystem::path(ROBOT_GAME_SOURCE_ASSETS).parent_path() / "docs" / "DATA.md";
    std::ifstream in(doc);
    ASSERT_TRUE(in) << doc;
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const auto section = all.find("## Ad configuration");
    ASSERT_NE(section, std::string::npos);
    // The search starts at the heading, so JSON blocks earlier in the document are passed over and
    // the first one after it is taken.
    const auto start = all.find("```json\n", section);
    ASSERT_NE(start, std::string::npos);
    const auto end = all.find("```", start + 8);
    ASSERT_NE(end, std::string::npos);
    // The opening fence with its line break is 8 characters long, so start + 8 is the first
    // character of the JSON, and the length leaves out the closing fence.
    EXPECT_EQ(check_text(all.substr(start + 8, end - start - 8)), std::vector<std::string>{});
}

TEST(AdConfigurationCheck, EveryConfigurationExampleOfTheAdsGuidePasses) {
    const auto doc = std::filesystem::path(ROBOT_GAME_SOURCE_ASSETS).parent_path() / "docs" / "ADS.md";
    std::ifstream in(doc);
    ASSERT_TRUE(in) << doc;
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    int examples = 0;
    // Going on from at + 1 is enough to find the next block, because a closing fence is not
    // followed by "json" and cannot match.
    for (size_t at = all.find("```json\n"); at != std::string::npos; at = all.find("```json\n", at + 1)) {
        const size_t end = all.find("```", at + 8);
        ASSERT_NE(end, std::string::npos);
        const std::string example = all.substr(at + 8, end - at - 8);
        // Blocks without a "sequence" are no ad configurations and would fail the check. They are
        // skipped before the count goes up.
        if (example.find("\"sequence\"") == std::string::npos) continue;  // the simulation's settings
        ++examples;
        // An EXPECT, so one bad example does not keep the later ones from being checked.
        EXPECT_EQ(check_text(example), std::vector<std::string>{}) << example;
    }
    // Without a minimum the test would pass with nothing checked if the fences or the key in the
    // guide changed.
    EXPECT_GE(examples, 5) << "the setup, privacy, revenue, formats and caps examples";
}

TEST(AdConfigurationCheck, TheDriverOptionExitsWithTheResultBeforeAnySceneLoads) {
    std::ostringstream out, err;
    // The driver runs inside the test process, with the program name as the first argument and
    // both output streams captured. A configuration without problems gives exit code 0.
    EXPECT_EQ(robot_game::run({"robot-game", "--check-ads", kShipped.string()}, out, err), 0)
        << out.str() << err.str();
    EXPECT_NE(out.str().find("no problems"), std::string::npos);

    std::ostringstream out2, err2;
    const auto broken = World::fixture_path("ads_broken").string();
    // The scene name is made up, so trying to load it should leave a trace in the error stream.
    // Exit code 1 with an empty error stream shows that the result came from the check alone.
    EXPECT_EQ(robot_game::run({"robot-game", "--check-ads", broken, "--scene", "NoSuchScene"}, out2, err2),
              1);
    EXPECT_NE(out2.str().find("'Adventa' names no interstitial network"), std::string::npos);
    // The same fixture as in ListsEveryProblemOfABrokenFile, so this number must match the length
    // of the list there.
    EXPECT_NE(out2.str().find("11 problems"), std::string::npos);
    EXPECT_EQ(err2.str(), "");
}

}  // namespace
