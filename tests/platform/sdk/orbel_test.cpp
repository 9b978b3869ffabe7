// The simulated Orbel Ads service: start-up with a game id, metadata, listeners told by placement id,
// readiness per placement, finish results, and the banner with its load and display options.
#include "platform/sdk/orbel/orbel.h"

#include <gtest/gtest.h>
#include <functional>

#include "engine/ui/ui_system.h"
#include "platform/sdk/common/ad_sim.h"
#include "support/world.h"

using ad_sim::AdSim;
using ad_sim::Format;
using testing_support::World;
using namespace orbel_sdk;

namespace {

// Writes down every notification as a line.
class Recorder : public Listener {
  public:
    // Lines stay in order of arrival, so a test can compare a whole sequence; clearing the list
    // first leaves just the step under test.
    std::vector<std::string> lines;
    void OnOrbelAdsReady(const std::string& placementId) override { lines.push_back("ready " + placementId); }
    void OnOrbelAdsDidError(const std::string& message) override { lines.push_back("error " + message); }
    void OnOrbelAdsDidStart(const std::string& placementId) override {
        lines.push_back("start " + placementId);
    }
    void OnOrbelAdsDidFinish(const std::string& placementId, ShowResult result) override {
        // The result is written as its number, so a failed show reads "finish video 0".
        // Renumbering ShowResult changes the lines that the tests expect.
        lines.push_back("finish " + placementId + " " + std::to_string(static_cast<int>(result)));
    }
};

class OrbelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // With automatic answers off, a load waits in sim.pending() until the test completes or
        // fails it, so each test decides when and how a request ends.
        sim.set_auto(false);
        // The banner tests work out their coordinates from this size, for instance 1080 - 320 =
        // 760 for a strip at the right edge.
        world.engine().module<engine::UiSystem>().screen_size = {1080, 1920};
        // Registered before any start, so the recorder also hears the errors of a start that
        // fails. The call itself is the first entry in the list of recorded operations.
        OrbelAds::AddListener(&recorder);
    }
    // Left out of SetUp because some tests need to look at the service before it has started.
    void start() { OrbelAds::Initialize("game-1"); }
    // Loads a placement and answers it.
    void ready(const std::string& placement) {
        OrbelAds::Load(placement);
        // Matching on the unit leaves requests for other placements unanswered. The step that
        // follows gives listeners a frame in which to hear the answer.
        for (const auto& p : sim.pending())
            if (p.unit == placement) sim.complete(p);
        world.step();
    }

    // Must stay above sim: members are initialised in the order of declaration, and sim is bound
    // to a module of this world's engine.
    World world;
    AdSim& sim = world.engine().module<AdSim>();
    Recorder recorder;
};

TEST_F(OrbelTest, StartsOnceWithItsGameIdAndKeepsTheMetadata) {
    EXPECT_FALSE(OrbelAds::IsInitialized());
    Metadata gdpr("gdpr");
    gdpr.Set("consent", "true");
    // Set before the start on purpose: the values have to survive until after Initialize, where
    // they are read back.
    OrbelAds::SetMetadata(gdpr);
    start();
    EXPECT_TRUE(OrbelAds::IsInitialized());
    // A second start is refused with a log line and the first id stays, so the simulator still
    // reports "game-1".
    OrbelAds::Initialize("game-2");
    EXPECT_EQ(sim.orbel_game_id(), "game-1");
    EXPECT_TRUE(world.log().contains("Orbel Ads is already initialised with game id 'game-1'"));
    ASSERT_EQ(sim.orbel_metadata().size(), 1u);
    EXPECT_EQ(sim.orbel_metadata()[0].category, "gdpr");
    EXPECT_EQ(sim.orbel_metadata()[0].values, (std::map<std::string, std::string>{{"consent", "true"}}));
}

// An empty id leaves the service unstarted, so the load that follows makes no request at all. Both
// failures reach the listener as errors, in the order of the two calls.
TEST_F(OrbelTest, LoadsBeforeTheStartFailWithAMessage) {
    OrbelAds::Initialize("");
    OrbelAds::Load("video");
    EXPECT_TRUE(sim.pending().empty());
    world.step();
    ASSERT_EQ(recorder.lines.size(), 2u);
    EXPECT_EQ(recorder.lines[0], "error Orbel Ads cannot start without a game id");
    // rfind with position 0 can only match at the very start, so this checks the beginning of the
    // message and leaves the rest of its wording free.
    EXPECT_EQ(recorder.lines[1].rfind("error Orbel Ads is not initialised", 0), 0u);
    EXPECT_FALSE(OrbelAds::IsInitialized());
}

TEST_F(OrbelTest, ReadinessIsPerPlacementAndEveryListenerHearsOfEveryPlacement) {
    start();
    Recorder second;
    OrbelAds::AddListener(&second);
    OrbelAds::AddListener(&second);  // once is enough
    OrbelAds::Load("video");
    OrbelAds::Load("rewardedVideo");
    // A load alone does not make a placement ready; it has to be answered first, and until then
    // the listeners hear nothing either.
    EXPECT_FALSE(OrbelAds::IsReady("video"));
    world.step();
    EXPECT_TRUE(recorder.lines.empty());

    // Kept in a local so that the second request can still be named after the first has been
    // answered.
    const auto pending = sim.pending();
    ASSERT_EQ(pending.size(), 2u);
    // No format was set for either placement: "video" falls back to interstitial, while
    // "rewardedVideo" is recognised by its name.
    EXPECT_EQ(pending[0].format, Format::interstitial);
    EXPECT_EQ(pending[1].format, Format::rewarded);
    sim.complete(pending[0]);
    sim.fail(pending[1], "No fill for rewardedVideo");
    world.step();
    EXPECT_TRUE(OrbelAds::IsReady("video"));
    EXPECT_FALSE(OrbelAds::IsReady("rewardedVideo"));
    // An error line carries only the message, so the placement shows up in it just because the
    // test wrote it there. A listener registered twice would hold each line twice.
    const std::vector<std::string> expected{"ready video", "error No fill for rewardedVideo"};
    EXPECT_EQ(recorder.lines, expected);
    EXPECT_EQ(second.lines, expected);

    OrbelAds::RemoveListener(&second);
    // One removal is enough for the listener that was added twice, leaving only the fixture's
    // recorder.
    EXPECT_EQ(sim.orbel_listener_count(), 1u);
    ready("rewardedVideo");
    EXPECT_EQ(second.lines, expected);
}

// "bonus" says nothing about its format, so the setting decides. "RewardedVideo" is recognised
// with a capital R too, and a name with neither a setting nor that word is an interstitial.
TEST_F(OrbelTest, APlacementFormatComesFromTheSettingsOrItsName) {
    sim.settings().orbel_placements["bonus"] = Format::rewarded;
    EXPECT_EQ(sim.orbel_format_of("bonus"), Format::rewarded);
    EXPECT_EQ(sim.orbel_format_of("RewardedVideo"), Format::rewarded);
    EXPECT_EQ(sim.orbel_format_of("video"), Format::interstitial);
}

struct FinishCase {
    const char* placement;
    // A pointer to the simulator method that ends the shown ad, so that one loop can run every
    // ending. Its return value must be true for the case to go on.
    bool (AdSim::*end)();
    ShowResult result;
};

// Closing means different things by format: a rewarded video closed without its reward counts as
// Skipped, while a plain video closed the same way counts as Finished.
TEST_F(OrbelTest, AShownPlacementStartsThenFinishesWithItsResult) {
    const FinishCase cases[] = {
        {"rewardedVideo", &AdSim::reward_shown, ShowResult::Finished},
        {"rewardedVideo", &AdSim::skip_shown, ShowResult::Skipped},
        {"rewardedVideo", &AdSim::close_shown, ShowResult::Skipped},
        {"video", &AdSim::close_shown, ShowResult::Finished},
        {"video", &AdSim::skip_shown, ShowResult::Skipped},
    };
    start();
    for (const auto& c : cases) {
        const std::string p = c.placement;
        ready(p);
        // Drops the "ready" line of the load, so that only the start and the finish are compared
        // below.
        recorder.lines.clear();
        OrbelAds::Show(p);
        // Showing uses the ad up at once.
        EXPECT_FALSE(OrbelAds::IsReady(p));
        // The ad gets a frame on screen before it is ended, and the start is heard ahead of the
        // finish.
        world.step();
        ASSERT_TRUE(std::invoke(c.end, sim)) << p;
        world.step();
        EXPECT_EQ(recorder.lines, (std::vector<std::string>{
                                      "start " + p, "finish " + p + " " + std::to_string(int(c.result))}))
            << p;
    }
}

// A failure while playing gives three notifications in a fixed order: the start, the error, then a
// finish with the failed result. Code that waits for the finish is therefore released after an
// error too.
TEST_F(OrbelTest, AFailedPlaybackReportsTheErrorAndAFailedResult) {
    start();
    ready("video");
    recorder.lines.clear();
    OrbelAds::Show("video");
    world.step();
    sim.fail_shown("Playback error");
    world.step();
    EXPECT_EQ(recorder.lines,
              (std::vector<std::string>{"start video", "error Playback error", "finish video 0"}));

    // Showing what is not ready fails the same way, without a start.
    recorder.lines.clear();
    // The first show used the ad up and nothing was loaded since, so this one is refused.
    OrbelAds::Show("video");
    world.step();
    EXPECT_EQ(recorder.lines,
              (std::vector<std::string>{"error Placement 'video' is not ready", "finish video 0"}));
}

TEST_F(OrbelTest, ABannerLoadsAndShowsThroughItsOptions) {
    start();
    // The callbacks append to this string by reference, so it shows their order as well as their
    // number.
    std::string calls;
    auto load = std::make_shared<BannerLoadOptions>();
    load->LoadedCallback += [&] { calls += "loaded "; };
    load->ErrorCallback += [&](const std::string& m) { calls += "error:" + m + " "; };
    // Set before the load and the show, the position is remembered and used when the banner
    // appears.
    OrbelAds::Banner::SetPosition(BannerPosition::TopRight);
    OrbelAds::Banner::Load("banner", load);
    ASSERT_EQ(sim.pending().size(), 1u);
    EXPECT_EQ(sim.pending()[0].format, Format::banner);
    sim.complete(sim.pending()[0]);
    world.step();
    EXPECT_EQ(calls, "loaded ");

    auto display = std::make_shared<BannerDisplayOptions>();
    display->ShownCallback += [&] { calls += "shown "; };
    display->HiddenCallback += [&] { calls += "hidden "; };
    display->ClickedCallback += [&] { calls += "clicked "; };
    OrbelAds::Banner::Show("banner", display);
    world.step();
    ASSERT_EQ(sim.shown().size(), 1u);
    EXPECT_EQ(sim.shown()[0].position, "top-right");
    // x is 1080 - 320 = 760. y counts down from the top edge, so a banner at the top has 0.
    EXPECT_EQ(sim.shown()[0].rect.x, 760);
    EXPECT_EQ(sim.shown()[0].rect.y, 0);
    sim.click(sim.shown()[0]);
    world.step();

    // A new position applies to the shown banner at once, with no step in between; y becomes 1920
    // - 50 = 1870.
    OrbelAds::Banner::SetPosition(BannerPosition::BottomLeft);
    EXPECT_EQ(sim.shown()[0].position, "bottom-left");
    EXPECT_EQ(sim.shown()[0].rect.y, 1870);

    // False keeps the loaded banner. With true, as a later test shows, a new load would be needed
    // before the next show.
    OrbelAds::Banner::Hide(false);
    world.step();
    EXPECT_TRUE(sim.shown().empty());
    EXPECT_EQ(calls, "loaded shown clicked hidden ");
    // Hidden without destroying, it can come back without a new load.
    OrbelAds::Banner::Show("banner", display);
    EXPECT_EQ(sim.shown().size(), 1u);
}

// On a 1080 x 1920 screen, the 320 x 50 strip moves to each position it is given while shown.
TEST_F(OrbelTest, AShownBannerSitsAtEachPosition) {
    struct Case {
        BannerPosition position;
        const char* name;
        double x, y;
    };
    // Centred values are half of the space left over: (1080 - 320) / 2 = 380 across and (1920 -
    // 50) / 2 = 935 down.
    const Case cases[] = {
        {BannerPosition::TopLeft, "top-left", 0, 0},
        {BannerPosition::TopCenter, "top-centre", 380, 0},
        {BannerPosition::TopRight, "top-right", 760, 0},
        {BannerPosition::BottomLeft, "bottom-left", 0, 1870},
        {BannerPosition::BottomCenter, "bottom-centre", 380, 1870},
        {BannerPosition::BottomRight, "bottom-right", 760, 1870},
        {BannerPosition::Center, "centre", 380, 935},
    };
    start();
    OrbelAds::Banner::Load("banner", std::make_shared<BannerLoadOptions>());
    ASSERT_EQ(sim.pending().size(), 1u);
    sim.complete(sim.pending()[0]);
    world.step();
    OrbelAds::Banner::Show("banner", std::make_shared<BannerDisplayOptions>());
    world.step();
    ASSERT_EQ(sim.shown().size(), 1u);
    // One banner is moved through all the positions without a step, so each row also checks that
    // nothing is left over from the row before.
    for (const auto& c : cases) {
        OrbelAds::Banner::SetPosition(c.position);
        EXPECT_EQ(sim.shown()[0].position, c.name);
        EXPECT_EQ(sim.shown()[0].rect.x, c.x) << c.name;
        EXPECT_EQ(sim.shown()[0].rect.y, c.y) << c.name;
        EXPECT_EQ(sim.shown()[0].rect.width, 320) << c.name;
        EXPECT_EQ(sim.shown()[0].rect.height, 50) << c.name;
    }
}

TEST_F(OrbelTest, ABannerLoadErrorGoesToTheErrorCallback) {
    start();
    std::string error;
    auto load = std::make_shared<BannerLoadOptions>();
    load->ErrorCallback += [&](const std::string& m) { error = m; };
    OrbelAds::Banner::Load("banner", load);
    sim.fail(sim.pending()[0], "No fill");
    world.step();
    EXPECT_EQ(error, "No fill");
    // After a failed load there is no banner to show, so this call puts nothing on screen.
    OrbelAds::Banner::Show("banner", std::make_shared<BannerDisplayOptions>());
    EXPECT_TRUE(sim.shown().empty());
}

TEST_F(OrbelTest, CallbacksRemovedFromTheOptionsAreNotCalled) {
    start();
    int loaded = 0;
    auto load = std::make_shared<BannerLoadOptions>();
    // Adding a callback returns a handle, and that handle is what -= takes to remove it again.
    auto h = load->LoadedCallback += [&] { ++loaded; };
    OrbelAds::Banner::Load("banner", load);
    // Removed after the load was requested but before it is answered: the callbacks that count are
    // those present when the answer arrives.
    load->LoadedCallback -= h;
    sim.complete(sim.pending()[0]);
    world.step();
    EXPECT_EQ(loaded, 0);
}

TEST_F(OrbelTest, HidingWithDestroyBeforeTheLoadEndsItQuietly) {
    start();
    std::string calls;
    auto load = std::make_shared<BannerLoadOptions>();
    load->LoadedCallback += [&] { calls += "loaded "; };
    load->ErrorCallback += [&](const std::string&) { calls += "error "; };
    OrbelAds::Banner::Load("banner", load);
    // Destroying withdraws the waiting request itself, so neither the loaded nor the error
    // callback has anything left to report.
    OrbelAds::Banner::Hide(true);
    EXPECT_TRUE(sim.pending().empty());
    // A whole second gives a late callback ample time to turn up before the empty string is
    // checked.
    world.step_seconds(1);
    EXPECT_EQ(calls, "");
    EXPECT_TRUE(sim.shown().empty());
    OrbelAds::Banner::Show("banner", std::make_shared<BannerDisplayOptions>());
    EXPECT_TRUE(sim.shown().empty());
}

TEST_F(OrbelTest, EveryOperationIsRecordedForTheAdaptersTests) {
    start();
    OrbelAds::IsReady("video");
    OrbelAds::IsReady("video");
    std::vector<std::string> ops;
    // Operations without a placement have an empty unit, which leaves the trailing space in the
    // first two expected entries. Repeated IsReady calls are listed one by one, not merged.
    for (const auto& c : sim.calls()) ops.push_back(c.operation + " " + c.unit);
    EXPECT_EQ(ops, (std::vector<std::string>{"OrbelAds.AddListener ", "OrbelAds.Initialize ",
                                             "OrbelAds.IsReady video", "OrbelAds.IsReady video"}));
}

}  // namespace
