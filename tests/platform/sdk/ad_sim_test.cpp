// The simulation core: settings files, latency in unscaled time, fill and error rates, callbacks
// only from the engine's queue, the control calls and the headless auto-close.
#include "platform/sdk/common/ad_sim.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/sdk/audience_network/audience_network.h"
#include "platform/sdk/common/event.h"
#include "support/world.h"

using ad_sim::AdSim;
using ad_sim::Format;
using ad_sim::Network;
using testing_support::TempDir;
using testing_support::World;
namespace an = audience_network_sdk;

namespace {

// Each test gets a fresh simulated world, so settings changed, loads left pending and lines logged
// in one test cannot reach the next. Tests drive time by stepping the world, then read the outcome
// from a Probe or from the simulation's own lists.
class AdSimTest : public ::testing::Test {
  protected:
    World world;
    // Initialised from world, so world must stay declared above it: members are constructed in
    // declaration order.
    AdSim& sim = world.engine().module<AdSim>();

    // An interstitial whose outcome is written down as it arrives.
    struct Probe {
        std::shared_ptr<an::InterstitialAd> ad;
        int loaded = 0, closed = 0;
        std::vector<std::string> errors;
    };
    // Returns the ad with no listeners yet. Subscribing is left to watch(), because the listeners
    // hold the address of the probe and need it in its final place.
    Probe probe(const std::string& placement = "inter") {
        Probe p;
        p.ad = std::make_shared<an::InterstitialAd>(placement);
        return p;
    }
    // The listeners capture p by reference, so the probe must not be moved or destroyed while a
    // callback can still arrive.
    static void watch(Probe& p) {
        p.ad->InterstitialAdDidLoad += [&p] { ++p.loaded; };
        p.ad->InterstitialAdDidFailWithError += [&p](const std::string& e) { p.errors.push_back(e); };
        p.ad->InterstitialAdDidClose += [&p] { ++p.closed; };
    }
};

TEST_F(AdSimTest, DefaultsFillEveryFormatAfterAShortLatency) {
    for (Network n : {Network::admob, Network::audience_network, Network::orbel}) {
        for (Format f : {Format::interstitial, Format::rewarded, Format::banner, Format::native}) {
            // Not every network has every format, and the defaults are promised only for the pairs
            // on offer.
            if (!ad_sim::offers(n, f)) continue;
            EXPECT_EQ(sim.settings().of(n, f).fill, 1.0)
                << ad_sim::network_key(n) << " " << ad_sim::format_key(f);
            EXPECT_NEAR(sim.settings().of(n, f).latency, 0.2, 1e-9);
            EXPECT_EQ(sim.settings().of(n, f).error_rate, 0.0);
        }
    }
    // The shipped settings file reads without a complaint.
    EXPECT_TRUE(world.log().entries.empty()) << world.log().texts().front();
    // A part of the path is enough here, since the directory in front of it depends on where the
    // tests run.
    EXPECT_NE(sim.settings_file().find("ad_sim.json"), std::string::npos);
}

TEST_F(AdSimTest, ALoadCompletesAfterItsLatencyInUnscaledTime) {
    sim.settings().of(Network::audience_network, Format::interstitial).latency = 0.5;
    auto p = probe();
    watch(p);
    // A paused game still loads its ads.
    engine::Time::set_scale(0);
    p.ad->LoadAd();
    // With a latency of 0.5 the load is still waiting at 0.4 and is answered by 0.55, so the two
    // steps bracket the due time without depending on the exact frame.
    world.step_seconds(0.4);
    EXPECT_EQ(p.loaded, 0);
    EXPECT_EQ(sim.pending().size(), 1u);
    world.step_seconds(0.15);
    EXPECT_EQ(p.loaded, 1);
    EXPECT_TRUE(sim.pending().empty());
    EXPECT_TRUE(p.errors.empty());
}

// Each request is made through call(), which raises in_call while it runs. A callback that fired
// synchronously would see the flag and land in inside, while order records what has arrived after
// each step.
TEST_F(AdSimTest, CallbacksNeverArriveInsideTheCallThatAskedForThem) {
    auto p = probe();
    bool in_call = false;
    std::vector<std::string> inside;  // callbacks that ran before their call returned
    std::string order;
    auto note = [&](const char* name) {
        order += name;
        if (in_call) inside.push_back(name);
    };
    p.ad->InterstitialAdDidLoad += [&] { note("load "); };
    p.ad->InterstitialAdWillLogImpression += [&] { note("impression "); };
    p.ad->InterstitialAdDidClose += [&] { note("close "); };
    auto call = [&](auto fn) {
        in_call = true;
        fn();
        in_call = false;
    };

    // Automatic answers are off so that the load is answered only by complete(), and the only
    // thing left to wait for is the queue.
    sim.set_auto(false);
    call([&] { p.ad->LoadAd(); });
    // The control calls post too.
    call([&] { EXPECT_TRUE(sim.complete(sim.pending().at(0))); });
    // complete() has already returned true, yet the listener has not run: the answer is only
    // posted, and the next step delivers it.
    EXPECT_EQ(order, "");
    world.step();
    EXPECT_EQ(order, "load ");
    call([&] { EXPECT_TRUE(p.ad->Show()); });
    EXPECT_EQ(order, "load ");
    world.step();
    call([&] { EXPECT_TRUE(sim.close_shown()); });
    // The impression came with the step after Show(). The close has been accepted but waits for a
    // step of its own.
    EXPECT_EQ(order, "load impression ");
    world.step();
    EXPECT_EQ(order, "load impression close ");
    EXPECT_TRUE(inside.empty());
}

TEST_F(AdSimTest, FillZeroAlwaysFailsWithANoFillText) {
    sim.settings().of(Network::audience_network, Format::interstitial).fill = 0;
    auto p = probe();
    watch(p);
    for (int i = 0; i < 20; ++i) {
        p.ad->LoadAd();
        // 0.25 is longer than the default latency of 0.2, so each load is answered before the next
        // one starts and 20 loads give 20 separate errors.
        world.step_seconds(0.25);
    }
    EXPECT_EQ(p.loaded, 0);
    ASSERT_EQ(p.errors.size(), 20u);
    for (const auto& e : p.errors) EXPECT_EQ(e, ad_sim::no_fill_text(Network::audience_network));
    EXPECT_NE(p.errors.front().find("No fill"), std::string::npos);
}

// With an error rate of 1 no load can succeed, even though fill is still at its default of 1. Each
// failure takes one of the configured texts, and 30 failures give both texts ample chance to
// appear.
TEST_F(AdSimTest, AnErrorRateOfOneFailsWithTheConfiguredTexts) {
    auto& s = sim.settings().of(Network::audience_network, Format::interstitial);
    s.error_rate = 1;
    s.errors = {"Server error 500", "Timed out"};
    auto p = probe();
    watch(p);
    for (int i = 0; i < 30; ++i) {
        p.ad->LoadAd();
        world.step_seconds(0.25);
    }
    EXPECT_EQ(p.loaded, 0);
    ASSERT_EQ(p.errors.size(), 30u);
    // Both texts turn up, and nothing else.
    EXPECT_NE(std::count(p.errors.begin(), p.errors.end(), "Server error 500"), 0);
    EXPECT_NE(std::count(p.errors.begin(), p.errors.end(), "Timed out"), 0);
    // The two counts adding up to all 30 failures is what rules out any third text.
    EXPECT_EQ(std::count(p.errors.begin(), p.errors.end(), "Server error 500") +
                  std::count(p.errors.begin(), p.errors.end(), "Timed out"),
              30);
}

TEST_F(AdSimTest, AFillRateFillsAboutThatShareAndFollowsTheSeed) {
    // Builds a whole new world per run, so the random sequence starts from the seed and not from
    // where an earlier run left it. The outcome is a string with one character per load, which
    // lets two runs be compared load by load and not just by their totals.
    auto run = [](uint64_t seed) {
        testing_support::WorldOptions options;
        options.seed = seed;
        World w(options);
        auto& s = w.engine().module<AdSim>();
        s.settings().of(Network::audience_network, Format::interstitial).fill = 0.3;
        auto ad = std::make_shared<an::InterstitialAd>("inter");
        std::string outcomes;
        ad->InterstitialAdDidLoad += [&] { outcomes += 'f'; };
        ad->InterstitialAdDidFailWithError += [&](const std::string&) { outcomes += '-'; };
        // All 200 loads are started on one ad object before time moves, and a single step past the
        // latency answers them together. Overlapping loads on the same object are therefore each
        // answered.
        for (int i = 0; i < 200; ++i) ad->LoadAd();
        w.step_seconds(0.25);
        return outcomes;
    };
    const std::string a = run(7);
    ASSERT_EQ(a.size(), 200u);
    const auto filled = std::count(a.begin(), a.end(), 'f');
    // A fill of 0.3 over 200 loads gives about 60 fills. The bounds of 30 and 90 are wide enough
    // that a different random sequence would hardly ever break them, yet they exclude a rate that
    // is ignored or inverted.
    EXPECT_GT(filled, 30);
    EXPECT_LT(filled, 90);
    EXPECT_EQ(run(7), a);
}

TEST_F(AdSimTest, WithAutomaticAnswersOffTheTestDecidesEveryLoad) {
    sim.set_auto(false);
    auto a = probe("first"), b = probe("second");
    watch(a);
    watch(b);
    a.ad->LoadAd();
    b.ad->LoadAd();
    // Ten times the default latency, to show that the loads are held back and not merely slow.
    world.step_seconds(2);
    EXPECT_EQ(a.loaded + b.loaded, 0);

    // A copy taken before any answer, in the order the loads were requested. Its entries can still
    // be passed in after the simulation has dropped them, which the repeated complete() below
    // relies on.
    const auto pending = sim.pending(Network::audience_network, Format::interstitial);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].unit, "first");
    EXPECT_EQ(pending[1].unit, "second");
    EXPECT_TRUE(sim.fail(pending[0], "Network unreachable"));
    EXPECT_TRUE(sim.complete(pending[1]));
    // An answered load is no longer pending.
    EXPECT_FALSE(sim.complete(pending[0]));
    world.step();
    EXPECT_EQ(a.errors, std::vector<std::string>{"Network unreachable"});
    EXPECT_EQ(a.loaded, 0);
    EXPECT_EQ(b.loaded, 1);
}

TEST_F(AdSimTest, HeadlessAShownAdClosesItselfAfterTheAutoCloseTime) {
    sim.settings().auto_close = 1.0;
    auto p = probe();
    watch(p);
    p.ad->LoadAd();
    world.step_seconds(0.25);
    ASSERT_TRUE(p.ad->Show());
    // The ad closes 1.0 after being shown: still open at 0.9, closed by 1.1.
    world.step_seconds(0.9);
    EXPECT_EQ(p.closed, 0);
    EXPECT_EQ(sim.shown().size(), 1u);
    world.step_seconds(0.2);
    EXPECT_EQ(p.closed, 1);
    EXPECT_TRUE(sim.shown().empty());
}

TEST_F(AdSimTest, AnAutoCloseOfZeroKeepsTheAdOpenForTheControlCalls) {
    sim.settings().auto_close = 0;
    auto p = probe();
    watch(p);
    p.ad->LoadAd();
    world.step_seconds(0.25);
    ASSERT_TRUE(p.ad->Show());
    // Zero means no automatic close at all, not an immediate one, so even a long wait leaves the
    // ad on screen.
    world.step_seconds(30);
    EXPECT_EQ(p.closed, 0);
    ASSERT_EQ(sim.shown().size(), 1u);
    EXPECT_EQ(sim.shown()[0].format, Format::interstitial);
    EXPECT_EQ(sim.shown()[0].network, Network::audience_network);
    EXPECT_TRUE(sim.close_shown());
    world.step();
    EXPECT_EQ(p.closed, 1);
    // Nothing is shown any more, so there is nothing to close and the call reports false.
    EXPECT_FALSE(sim.close_shown());
}

TEST_F(AdSimTest, AnAdObjectGoneBeforeItsAnswerIsForgotten) {
    sim.set_auto(false);
    int loaded = 0;
    {
        // Held by value, not shared: the simulation cannot keep it alive.
        an::InterstitialAd ad("gone");
        ad.InterstitialAdDidLoad += [&] { ++loaded; };
        ad.LoadAd();
        ASSERT_EQ(sim.pending().size(), 1u);
    }
    EXPECT_TRUE(sim.pending().empty());
    // Runs with nothing pending, and must neither fail nor reach the destroyed ad.
    sim.complete_all();
    world.step();
    EXPECT_EQ(loaded, 0);
}

TEST_F(AdSimTest, ASharedAdObjectDroppedWhileLoadingStillReports) {
    sim.set_auto(false);
    // Declared outside the inner scope because the listener writes to it after the local ad
    // pointer is gone.
    int loaded = 0;
    {
        auto ad = std::make_shared<an::InterstitialAd>("kept");
        ad->InterstitialAdDidLoad += [&] { ++loaded; };
        ad->LoadAd();
    }
    // Dropping the last pointer the test holds does not cancel the load, unlike the ad held by
    // value in the test above. The listener is still there when the answer is delivered.
    ASSERT_EQ(sim.pending().size(), 1u);
    sim.complete(sim.pending()[0]);
    world.step();
    EXPECT_EQ(loaded, 1);
}

// ---- settings files ----

struct BrokenSettings {
    // A complete settings file with exactly one fault in it, so that one error is the right count
    // for each case.
    const char* text;
    const char* key;  // named in the error
};

TEST(AdSimSettings, EachBrokenEntryIsNamedAndKeepsItsDefault) {
    // The cases cover numbers out of range, wrong types, unknown keys and networks, a format the
    // network does not offer, and an unknown placement format. The error path stops at the level
    // that is wrong: an unsupported format is named as audience_network.native, without the fill
    // inside it. One bad element, as in ["ok", 3], rejects the entire list.
    const BrokenSettings cases[] = {
        {R"({"admob": {"interstitial": {"fill": 1.5}}})", "admob.interstitial.fill"},
        {R"({"admob": {"interstitial": {"fill": "full"}}})", "admob.interstitial.fill"},
        {R"({"admob": {"rewarded": {"latency": -1}}})", "admob.rewarded.latency"},
        {R"({"orbel": {"banner": {"error_rate": 2}}})", "orbel.banner.error_rate"},
        {R"({"orbel": {"banner": {"errors": []}}})", "orbel.banner.errors"},
        {R"({"orbel": {"banner": {"errors": ["ok", 3]}}})", "orbel.banner.errors"},
        {R"({"admob": {"interstitial": {"fil": 0.5}}})", "admob.interstitial.fil"},
        {R"({"audience_network": {"native": {"fill": 0.5}}})", "audience_network.native"},
        {R"({"orbel": {"placements": {"video": "banner"}}})", "orbel.placements.video"},
        {R"({"admob": 3})", "admob"},
        {R"({"mystery_network": {}})", "mystery_network"},
        {R"({"auto_close": "soon"})", "auto_close"},
    };
    const ad_sim::Settings defaults;
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        const auto read = ad_sim::parse_settings(c.text, "sim.json", errors);
        // Broken entries do not make the parse fail: the result still holds settings, and the
        // complaints go to errors.
        ASSERT_TRUE(read) << read.message();
        const ad_sim::Settings& s = *read;
        ASSERT_EQ(errors.size(), 1u) << c.text;
        // rfind with position 0 tests for a prefix. The colon after the key makes the match exact,
        // so an error on admob.interstitial could not pass for one on admob.
        EXPECT_EQ(errors[0].rfind(std::string("sim.json: ") + c.key + ":", 0), 0u) << errors[0];
        // Compares every pair, including those a network does not offer, so a bad entry that
        // spilled over into another network or format would show up.
        for (Network n : {Network::admob, Network::audience_network, Network::orbel}) {
            for (Format f : {Format::interstitial, Format::rewarded, Format::banner, Format::native}) {
                EXPECT_EQ(s.of(n, f).fill, defaults.of(n, f).fill) << c.text;
                EXPECT_EQ(s.of(n, f).latency, defaults.of(n, f).latency) << c.text;
                EXPECT_EQ(s.of(n, f).error_rate, defaults.of(n, f).error_rate) << c.text;
                EXPECT_EQ(s.of(n, f).errors, defaults.of(n, f).errors) << c.text;
            }
        }
        EXPECT_EQ(s.auto_close, defaults.auto_close) << c.text;
        EXPECT_TRUE(s.orbel_placements.empty()) << c.text;
    }
}

TEST(AdSimSettings, GoodEntriesBesideABadOneStillApply) {
    std::vector<std::string> errors;
    const auto read = ad_sim::parse_settings(R"({
        "admob": {"interstitial": {"fill": 0.25, "latency": 1.5, "error_rate": 0.1, "errors": ["E1"], "oops": 1}},
        "orbel": {"placements": {"video": "rewarded"}},
        "auto_close": 3
    })",
                                             "sim.json", errors);
    ASSERT_TRUE(read) << read.message();
    const ad_sim::Settings& s = *read;
    // The unknown key costs only itself: the four valid values in the same object are applied, as
    // are the sections after it.
    EXPECT_EQ(errors, std::vector<std::string>{"sim.json: admob.interstitial.oops: unknown key (known: fill, "
                                               "latency, error_rate, errors, ecpm)"});
    const auto& i = s.of(Network::admob, Format::interstitial);
    EXPECT_EQ(i.fill, 0.25);
    EXPECT_EQ(i.latency, 1.5);
    EXPECT_EQ(i.error_rate, 0.1);
    EXPECT_EQ(i.errors, std::vector<std::string>{"E1"});
    EXPECT_EQ(s.auto_close, 3);
    EXPECT_EQ(s.orbel_placements.at("video"), Format::rewarded);
}

TEST(AdSimSettings, AFileThatIsNotJsonIsReportedAndTheDefaultsStay) {
    World world;
    TempDir dir;
    const auto file = dir.path() / "broken.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read. Two closing braces are missing from the text.
    std::ofstream(file) << "{\"admob\": {\"interstitial\": {\"fill\": 0}";
    AdSim& sim = world.engine().module<AdSim>();
    const auto read = sim.load_settings(file);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.message().rfind(file.string() + ": not valid JSON", 0), 0u) << read.message();
    // Exactly one entry, so the failure is logged once and not repeated by the caller.
    ASSERT_EQ(world.log().entries.size(), 1u);
    EXPECT_EQ(world.log().entries[0].severity, engine::Severity::error);
    EXPECT_EQ(world.log().entries[0].text.rfind(file.string() + ": not valid JSON", 0), 0u)
        << world.log().entries[0].text;
    // The fill of 0 stands in the text before the break, but it is not applied: a file that does
    // not parse changes nothing.
    EXPECT_EQ(sim.settings().of(Network::admob, Format::interstitial).fill, 1.0);

    // And the game goes on loading with them.
    auto ad = std::make_shared<an::InterstitialAd>("inter");
    int loaded = 0;
    ad->InterstitialAdDidLoad += [&] { ++loaded; };
    ad->LoadAd();
    world.step_seconds(0.25);
    EXPECT_EQ(loaded, 1);
}

TEST(AdSimSettings, AMissingFileIsReportedAndABadValueNamesTheFileAndKey) {
    World world;
    TempDir dir;
    AdSim& sim = world.engine().module<AdSim>();
    EXPECT_FALSE(sim.load_settings(dir.path() / "absent.json"));
    EXPECT_TRUE(world.log().contains("absent.json: cannot read the ad simulation settings"));

    const auto file = dir.path() / "bad.json";
    std::ofstream(file) << R"({"orbel": {"rewarded": {"fill": 0, "latency": "slow"}}})";
    // Drops the complaint about the absent file, so the exact comparison of the log below sees
    // only this load.
    world.log().clear();
    const auto loaded = sim.load_settings(file);
    const std::string bad_latency =
        file.string() + ": orbel.rewarded.latency: expected a number from 0 to 3600, got \"slow\"";
    EXPECT_EQ(loaded.message(), bad_latency);
    EXPECT_EQ(world.log().texts(), std::vector<std::string>{bad_latency});
    // The valid fill of 0 takes effect although latency beside it is rejected and keeps its
    // default of 0.2.
    EXPECT_EQ(sim.settings().of(Network::orbel, Format::rewarded).fill, 0.0);
    EXPECT_NEAR(sim.settings().of(Network::orbel, Format::rewarded).latency, 0.2, 1e-9);
}

// ---- events ----

TEST(AdSimEvent, ListenersRunInOrderAndComeOffByHandle) {
    ad_sim::Event<int> event;
    std::string calls;
    // Adding a listener returns the handle that later removes it. The second listener's handle is
    // ignored, so that one can go only when set() replaces the whole list.
    auto a = event += [&](int v) { calls += "a" + std::to_string(v); };
    event += [&](int v) { calls += "b" + std::to_string(v); };
    event.invoke(1);
    event -= a;
    event.invoke(2);
    EXPECT_EQ(calls, "a1b1b2");
    // The handle was already used up by the removal above, so a second removal finds nothing and
    // says so.
    EXPECT_FALSE(event.remove(a));
    // Replaces all listeners instead of adding one: b no longer runs for 3, and the size drops to
    // 1.
    event.set([&](int) { calls += "s"; });
    event.invoke(3);
    EXPECT_EQ(calls, "a1b1b2s");
    EXPECT_EQ(event.size(), 1u);
}

TEST(AdSimEvent, AListenerRemovedDuringTheCallIsNotCalled) {
    ad_sim::Event<> event;
    std::string calls;
    // Declared before the listeners because the first one captures it by reference, and it is
    // filled in only when the second is added.
    ad_sim::Event<>::Handle second;
    // Changes the listener list while it is being run. A removal takes effect at once, but a
    // listener added here waits for the next invoke.
    event += [&] {
        calls += "1";
        event -= second;
        event += [&] { calls += "3"; };
    };
    second = event += [&] { calls += "2"; };
    event.invoke();
    EXPECT_EQ(calls, "1");
    event.invoke();
    // The first invoke adds "1" and the second adds "13". In the second, the listener added during
    // the first finally runs, the repeated removal does nothing, and the newly added copy waits
    // again, so there is only one 3.
    EXPECT_EQ(calls, "113");
}

}  // namespace

// 1e309 is valid JSON grammar but larger than the greatest double, about 1.8e308, so the parser
// refuses it. That must come back as a failed result and not escape as an exception.
TEST(AdSimSettings, ANumberOutOfDoubleRangeIsAnErrorNotAnAbort) {
    std::vector<std::string> errors;
    std::string message;
    EXPECT_NO_THROW({
        const auto read =
            ad_sim::parse_settings(R"({"admob": {"interstitial": {"fill": 1e309}}})", "sim.json", errors);
        EXPECT_FALSE(read);
        message = read.message();
    });
    // A failure of the whole text is reported through the result's message. The errors list is for
    // single entries in a file that could be read.
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(message.rfind("sim.json: not valid JSON", 0), 0u) << message;
}
