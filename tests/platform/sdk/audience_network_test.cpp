// The simulated Audience Network SDK: start-up, banner placement by edge, width and offset, callback
// properties set, added and removed, interstitial close and the rewarded success notice.
#include "platform/sdk/audience_network/audience_network.h"

#include <gtest/gtest.h>
#include <functional>

#include "engine/ui/ui_system.h"
#include "platform/sdk/common/ad_sim.h"
#include "support/world.h"

using ad_sim::AdSim;
using ad_sim::Format;
using ad_sim::Network;
using testing_support::World;
using namespace audience_network_sdk;

namespace {

// Runs the simulated network by hand: loads wait in the simulator's pending list until a test
// completes or fails them, and a shown ad stays up until a test clicks it, ends it or disposes of
// its view. The world is stepped before callback results are read. The ad cases share one order:
// subscribe, load, answer, step, show, step, then compare the text or counter that the callbacks
// built up. The last case hands the answers back to the simulator and only lets time pass.
class AudienceNetworkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim.set_auto(false);
        // A portrait screen in pixels. The expected banner positions further down are worked out
        // from its height, so changing it means changing them too.
        world.engine().module<engine::UiSystem>().screen_size = {1080, 1920};
    }
    // Needs exactly one load waiting, so that there is no doubt which one is answered. A failed
    // ASSERT returns from this helper only; the test that called it carries on.
    void complete_one() {
        ASSERT_EQ(sim.pending().size(), 1u);
        sim.complete(sim.pending()[0]);
        world.step();
    }
    // Returns a view whose load has been answered but which has not been shown. Nothing else may
    // be pending when it is called, because it goes through complete_one.
    std::shared_ptr<AdView> loaded_view(AdSize size = AdSize::BANNER_HEIGHT_50) {
        auto view = std::make_shared<AdView>("banner-placement", size);
        view->LoadAd();
        complete_one();
        return view;
    }

    World world;
    // Must stay below world: members are initialised in the order they are declared, and this
    // reference is taken out of world's engine.
    AdSim& sim = world.engine().module<AdSim>();
};

TEST_F(AudienceNetworkTest, StartsOnceAndMeasuresTheScreen) {
    EXPECT_FALSE(AudienceNetworkAds::IsInitialized());
    AudienceNetworkAds::Initialize();
    EXPECT_TRUE(AudienceNetworkAds::IsInitialized());
    EXPECT_EQ(AdUtility::Width(), 1080);
    // Each test world starts a fresh network.
    World other;
    // The static call takes no world as an argument. Once the second world exists it no longer
    // reports the start made in the first one.
    EXPECT_FALSE(AudienceNetworkAds::IsInitialized());
}

// One banner placement. The name serves twice: as the position text the simulator should report
// and as the label of a failing row.
struct PlacementCase {
    AdPosition position;
    AdSize size;
    double width, xposition;
    const char* name;
    double y;  // on a 1920-pixel-high screen
};

TEST_F(AudienceNetworkTest, ShowAdPlacesTheBannerAtItsEdgeWidthAndOffset) {
    // A bottom banner starts at the screen height less its own height: 1920 - 50 = 1870, 1920 - 90
    // = 1830 and 1920 - 250 = 1670. The horizontal offset is used as the left edge as it stands,
    // without centring.
    const PlacementCase cases[] = {
        {AdPosition::TOP, AdSize::BANNER_HEIGHT_50, 320, 60, "TOP", 0},
        {AdPosition::BOTTOM, AdSize::BANNER_HEIGHT_50, 320, 220, "BOTTOM", 1870},
        {AdPosition::BOTTOM, AdSize::BANNER_HEIGHT_90, 1080, 0, "BOTTOM", 1830},
        {AdPosition::BOTTOM, AdSize::RECTANGLE_HEIGHT_250, 300, 0, "BOTTOM", 1670},
        {AdPosition::CUSTOM, AdSize::BANNER_HEIGHT_50, 320, 10, "CUSTOM", 0},
    };
    for (const auto& c : cases) {
        auto view = loaded_view(c.size);
        // Cleared for each row, so the hint looked for below can only come from this row's ShowAd.
        world.log().clear();
        EXPECT_TRUE(view->ShowAd(c.position, c.width, c.xposition)) << c.name;
        ASSERT_EQ(sim.shown().size(), 1u) << c.name;
        const auto shown = sim.shown()[0];
        EXPECT_EQ(shown.position, c.name);
        EXPECT_EQ(shown.rect.x, c.xposition) << c.name;
        EXPECT_EQ(shown.rect.y, c.y) << c.name;
        EXPECT_EQ(shown.rect.width, c.width) << c.name;
        EXPECT_EQ(shown.rect.height, height_of(c.size)) << c.name;
        // CUSTOM carries no height in this call, so the banner still goes up, at y 0, and the log
        // points to the other overload. The other positions must not log that hint.
        EXPECT_EQ(world.log().contains("Use Show(double y) instead"), c.position == AdPosition::CUSTOM)
            << c.name;
        // Takes the banner down before the next row, which expects exactly one ad on the screen.
        view->Dispose();
        EXPECT_TRUE(sim.shown().empty()) << c.name;
    }
}

TEST_F(AudienceNetworkTest, ABannerIsShownOnlyOnceLoadedAndLogsOneImpression) {
    auto view = std::make_shared<AdView>("banner-placement", AdSize::BANNER_HEIGHT_50);
    int impressions = 0;
    view->AdViewWillLogImpression += [&] { ++impressions; };
    view->LoadAd();
    // The load is still pending here, so ShowAd reports false and puts nothing up.
    EXPECT_FALSE(view->ShowAd(AdPosition::TOP, 320, 0));
    EXPECT_TRUE(sim.shown().empty());
    complete_one();
    EXPECT_TRUE(view->ShowAd(AdPosition::TOP, 320, 0));
    // Placing it again moves the same banner.
    EXPECT_TRUE(view->ShowAd(AdPosition::BOTTOM, 320, 0));
    world.step();
    ASSERT_EQ(sim.shown().size(), 1u);
    EXPECT_EQ(sim.shown()[0].position, "BOTTOM");
    // Two successful ShowAd calls count as one impression, because the second only moved the
    // banner.
    EXPECT_EQ(impressions, 1);
}

TEST_F(AudienceNetworkTest, CallbackPropertiesAreSetAddedAndRemoved) {
    auto view = std::make_shared<AdView>("banner-placement", AdSize::BANNER_HEIGHT_50);
    std::string calls;
    // A second set throws away the first handler, while += adds one behind it and returns a handle
    // for -=. After these three calls a load gives "set added ", with no "replaced ".
    view->AdViewDidLoad.set([&] { calls += "replaced "; });
    view->AdViewDidLoad.set([&] { calls += "set "; });
    auto added = view->AdViewDidLoad += [&] { calls += "added "; };
    view->AdViewDidClick += [&] { calls += "click "; };
    view->LoadAd();
    complete_one();
    EXPECT_EQ(calls, "set added ");

    view->AdViewDidLoad -= added;
    // The same view can be loaded again. Only the handler given to set is left, so this round
    // appends just "set ".
    view->LoadAd();
    complete_one();
    EXPECT_EQ(calls, "set added set ");

    view->ShowAd(AdPosition::TOP, 320, 0);
    sim.click(sim.shown()[0]);
    world.step();
    EXPECT_EQ(calls, "set added set click ");
}

TEST_F(AudienceNetworkTest, ABannerLoadFailsWithTheErrorText) {
    auto view = std::make_shared<AdView>("banner-placement", AdSize::BANNER_HEIGHT_50);
    std::string error;
    view->AdViewDidFailWithError += [&](const std::string& e) { error = e; };
    view->LoadAd();
    sim.fail(sim.pending()[0], "No fill");
    world.step();
    EXPECT_EQ(error, "No fill");
    // A failed load leaves the view with nothing to show.
    EXPECT_FALSE(view->ShowAd(AdPosition::TOP, 320, 0));
}

TEST_F(AudienceNetworkTest, ADisposedViewDropsItsPendingLoad) {
    auto view = std::make_shared<AdView>("banner-placement", AdSize::BANNER_HEIGHT_50);
    int loaded = 0;
    view->AdViewDidLoad += [&] { ++loaded; };
    view->LoadAd();
    // Disposing withdraws the waiting load at once, and a later LoadAd on the same view queues
    // nothing, so the step has no answer to deliver.
    view->Dispose();
    EXPECT_TRUE(sim.pending().empty());
    view->LoadAd();
    EXPECT_TRUE(sim.pending().empty());
    world.step();
    EXPECT_EQ(loaded, 0);
}

TEST_F(AudienceNetworkTest, AnInterstitialShowsOnceLoadedAndReportsItsClose) {
    auto ad = std::make_shared<InterstitialAd>("inter-placement");
    auto& holder = world.create("Mediation");
    ad->Register(&holder);
    std::string events;
    // All four handlers append to one string, so the comparison checks the order of the events as
    // well as their number.
    ad->InterstitialAdDidLoad += [&] { events += "load "; };
    ad->InterstitialAdWillLogImpression += [&] { events += "impression "; };
    ad->InterstitialAdDidClick += [&] { events += "click "; };
    ad->InterstitialAdDidClose += [&] { events += "close "; };
    EXPECT_FALSE(ad->Show());
    ad->LoadAd();
    complete_one();
    EXPECT_TRUE(ad->Show());
    world.step();
    sim.click(sim.shown()[0]);
    world.step();
    EXPECT_TRUE(sim.close_shown());
    world.step();
    EXPECT_EQ(events, "load impression click close ");
    // One load is good for one showing; after the close the ad needs a new load.
    EXPECT_FALSE(ad->Show());

    // The size is asserted first because index 1 is read next. The recorded detail is the name of
    // the object passed to Register.
    ASSERT_GE(sim.calls().size(), 2u);
    EXPECT_EQ(sim.calls()[1].operation, "InterstitialAd.Register");
    EXPECT_EQ(sim.calls()[1].detail, "Mediation");
}

// A way to end a rewarded video, held as a pointer to the simulator method that does it, with the
// events expected from the showing.
struct RewardedCase {
    const char* name;
    bool (AdSim::*end)();
    const char* events;
};

TEST_F(AudienceNetworkTest, SuccessComesBeforeTheCloseOnlyForAVideoWatchedToTheEnd) {
    const RewardedCase cases[] = {
        {"watched", &AdSim::reward_shown, "impression succeed close "},
        {"skipped", &AdSim::skip_shown, "impression close "},
        {"closed early", &AdSim::close_shown, "impression close "},
    };
    for (const auto& c : cases) {
        auto ad = std::make_shared<RewardedVideoAd>("rewarded-placement");
        std::string events;
        ad->RewardedVideoAdWillLogImpression += [&] { events += "impression "; };
        ad->RewardedVideoAdDidSucceed += [&] { events += "succeed "; };
        // No row expects "fail ". The handler is there so that an unwanted failure would show up
        // in the compared string.
        ad->RewardedVideoAdDidFail += [&] { events += "fail "; };
        ad->RewardedVideoAdDidClose += [&] { events += "close "; };
        ad->LoadAd();
        complete_one();
        ASSERT_TRUE(ad->Show()) << c.name;
        world.step();
        ASSERT_EQ(sim.shown().size(), 1u);
        EXPECT_EQ(sim.shown()[0].format, Format::rewarded);
        // Calls the row's member function on the simulator. Its result is asserted, so a row
        // cannot go on when there was nothing to end.
        ASSERT_TRUE(std::invoke(c.end, sim)) << c.name;
        world.step();
        EXPECT_EQ(events, c.events) << c.name;
    }
}

TEST_F(AudienceNetworkTest, HeadlessTheRewardedVideoPlaysToItsEndByItself) {
    sim.set_auto(true);
    auto ad = std::make_shared<RewardedVideoAd>("rewarded-placement");
    std::string events;
    ad->RewardedVideoAdDidLoad += [&] { events += "load "; };
    ad->RewardedVideoAdDidSucceed += [&] { events += "succeed "; };
    ad->RewardedVideoAdDidClose += [&] { events += "close "; };
    ad->LoadAd();
    // Nobody answers the load here: a quarter of a second is enough for the simulator to do it.
    // The 1.1 seconds after Show then cover the playback, the success and the close.
    world.step_seconds(0.25);
    ASSERT_TRUE(ad->Show());
    world.step_seconds(1.1);
    EXPECT_EQ(events, "load succeed close ");
}

}  // namespace
