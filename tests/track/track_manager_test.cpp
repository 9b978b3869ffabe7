// The ring of gates: one live gate in the active colour with its detector armed, the next one in the
// next colour, passed ones inactive; passes through the live gate move the ring on.
#include "track/TrackManager.h"

#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "track_rig.h"

using namespace engine;
using track_test::Gate;
using track_test::kActive;
using track_test::kBuilt;
using track_test::kInactive;
using track_test::kNext;

namespace {

// Adds two probes to the shared track rig: the colour a gate shows and how often its sound was
// started.
class TrackManagerTest : public track_test::TrackTest {
  protected:
    // A gate counts as coloured only when the pane's base colour, its emission colour and all of
    // its lights agree.
    void expect_colour(const Gate& g, const Color& c) {
        SCOPED_TRACE(g.root->name);
        EXPECT_EQ(pane(g, "_Color"), c);
        EXPECT_EQ(pane(g, "_EmissionColor"), c);
        for (const Light* l : g.lights) EXPECT_EQ(l->color, c);
    }
    // Matches play events to the gate by the path of its sound object, so gates need distinct
    // paths and the sound object must still exist.
    size_t plays_of(const Gate& g) {
        size_t n = 0;
        for (const AudioEvent& e : AudioRecorder::of(world.engine()).events())
            if (e.kind == AudioEvent::Kind::play && e.source == g.sound->object().path()) ++n;
        return n;
    }
};

}  // namespace

// Walks one full lap and the start of a second. The second lap is needed because the ring looks
// different then: in the fourth state gate 2 is inactive, while in the first it still had its
// built colour. With gate 2 live the next colour is already on gate 0, since (2 + 1) % 3 = 0.
TEST_F(TrackManagerTest, ThreeGatesRunAroundTheRingWithTheNextColourOnTheFollowingGate) {
    build(3);
    struct State {
        int live;
        Color colour[3];
        bool armed[3];
    };
    // Gate 2 keeps its built colour until it is first reached.
    const State states[] = {
        {0, {kActive, kNext, kBuilt}, {true, false, false}},
        {1, {kInactive, kActive, kNext}, {false, true, false}},
        {2, {kNext, kInactive, kActive}, {false, false, true}},
        {0, {kActive, kNext, kInactive}, {true, false, false}},
        {1, {kInactive, kActive, kNext}, {false, true, false}},
    };
    for (size_t s = 0; s < std::size(states); ++s) {
        SCOPED_TRACE("state " + std::to_string(s));
        const State& st = states[s];
        EXPECT_EQ(track->live_gate(), st.live);
        for (int i = 0; i < 3; ++i) {
            expect_colour(gates[i], st.colour[i]);
            // Exactly one detector is armed in each state, and it belongs to the live gate; the
            // gate in the next colour stays unarmed.
            EXPECT_EQ(gates[i].detector->active_self(), st.armed[i]) << "gate " << i;
        }
        // Flying through the live gate is what leads to the next row of the table, so the rows
        // must stay in ring order.
        fly_through(gates[st.live]);
    }
    // The gates share one material; each pane is coloured on its own instance.
    EXPECT_EQ(shared->get_color("_Color"), kBuilt);
    // Without instances of their own, colouring one pane would recolour all gates through the
    // shared material.
    for (const Gate& g : gates) EXPECT_TRUE(g.pipes->has_own_material());
}

TEST_F(TrackManagerTest, AGatePassedOutOfOrderDoesNothing) {
    build(3);
    // Gate 1 already wears the next colour here, but its detector is not armed.
    fly_through(gates[1]);
    fly_through(gates[2]);
    EXPECT_EQ(track->live_gate(), 0);
    EXPECT_EQ(plays_of(gates[1]) + plays_of(gates[2]), 0u);
    expect_colour(gates[1], kNext);

    // The same kind of flight through the live gate does count, which shows that the two before
    // were ignored and not merely flown badly.
    fly_through(gates[0]);
    EXPECT_EQ(track->live_gate(), 1);
    EXPECT_EQ(plays_of(gates[0]), 1u);
}

// With one gate the first and the last are the same, so each pass ends a lap that never had time
// to run. The gate is also its own successor, and treating it as passed or as next would disarm it
// for good.
TEST_F(TrackManagerTest, ASingleGateFinishesALapAtZeroOnEveryPass) {
    build(1);
    int laps = 0;
    TrackManager::onTrackManagerFinished.add([&] { ++laps; });
    EXPECT_TRUE(gates[0].detector->active_self()) << "its own next gate, yet it must stay passable";
    expect_colour(gates[0], kActive);

    fly_through(gates[0]);
    fly_through(gates[0], 30);  // lingering inside is still one pass
    fly_through(gates[0]);
    // Three flights, three laps: the long stay in the second one must not add more.
    EXPECT_EQ(laps, 3);
    EXPECT_EQ(track->live_gate(), 0);
    // Zero beats the initial 999 on the first pass and is then only equalled.
    EXPECT_FLOAT_EQ(track->bestLapTime, 0);
    EXPECT_EQ(best_text->text, "0.00 sec");
    EXPECT_EQ(lap_text->text, "--") << "the lap clock never starts";
    expect_colour(gates[0], kActive);
    EXPECT_TRUE(gates[0].detector->active_self());
}

// Two things must not trigger a pass: a collider that is not the flyer, placed at the gate's
// centre, and the flyer itself outside the frame.
TEST_F(TrackManagerTest, OnlyTheFlyerPassesAndOnlyThroughTheFrame) {
    build(2);
    // Something else in the gate, and the flyer beside it.
    SceneObject& crate = world.create("Crate");
    crate.add_component<SphereCollider>().radius = 0.5f;
    crate.transform().set_position(gates[0].root->transform().position());
    // Three units along z from the gate's centre puts the flyer beside the opening.
    flyer->transform().set_position(gates[0].root->transform().position() + Vec3{0, 0, 3});
    world.step(5);
    EXPECT_EQ(track->live_gate(), 0);
}

TEST_F(TrackManagerTest, ATrackWithoutGatesSwitchesItselfOff) {
    SceneObject& t = world.create("TrackManager");
    auto& tm = t.add_component<TrackManager>();
    world.step(3);
    EXPECT_FALSE(t.active_self());
    // Even after three frames the component has not started: the track switches its object off
    // before it gets that far.
    EXPECT_FALSE(tm.started());
    EXPECT_TRUE(tm.waypointArray.empty());
}

// Builds its track by hand, with one gate that is an empty object and one complete gate, to show
// that a missing part costs a log entry and not the ring.
TEST_F(TrackManagerTest, GatesWithoutTheirPartsAreReportedAndDoNotStopTheTrack) {
    shared = std::make_shared<Material>();
    SceneObject& t = world.create("TrackManager");
    SceneObject& bare = world.create("Bare Gate", &t);
    Gate whole = add_gate(t, "Whole Gate", 20);
    // Added once both gates are children of the track, so they are there when it first looks for
    // them.
    auto& tm = t.add_component<TrackManager>();
    world.step();
    for (const char* part : {"NeonPipes", "Detector", "lights"})
        EXPECT_TRUE(
            world.log().contains("gate 'TrackManager/Bare Gate' has no \"" + std::string(part) + "\""))
            << part;
    // The bare gate is live but cannot be flown through; passes from code still move the ring.
    tm.PassedThroughThisPoint(&bare.transform());
    // The pass from code works because it needs only the gate's transform, not a detector.
    EXPECT_EQ(tm.live_gate(), 1);
    EXPECT_TRUE(whole.detector->active_self());
    tm.PassedThroughThisPoint(&whole.root->transform());
    EXPECT_EQ(tm.live_gate(), 0);
    // The ring has wrapped back to the bare gate, so the whole gate is disarmed although the live
    // one has no detector to arm.
    EXPECT_FALSE(whole.detector->active_self());
}

TEST_F(TrackManagerTest, LightRangeAndSoundLevelReachEveryGate) {
    build(3);
    // A light below another light: the new range has to reach the whole subtree and not just the
    // direct children.
    SceneObject& deeper = world.create("Deeper", &gates[2].lights[0]->object());
    Light& inner = deeper.add_component<Light>();
    // From here on gates[1].sound points at a destroyed object, so the checks below read the
    // sounds of gates 0 and 2 only.
    world.engine().destroy(gates[1].sound->object());  // the sound is optional
    world.step();
    track->lightRange = 15;
    track->waypointSound = 0.5f;
    // The new values are pushed out by these two calls; no frame is stepped between setting the
    // fields and checking the gates.
    track->LightRangeUpdate();
    track->WaypointSoundLevel();
    for (const Gate& g : gates)
        for (const Light* l : g.lights) EXPECT_FLOAT_EQ(l->range, 15);
    EXPECT_FLOAT_EQ(inner.range, 15);
    EXPECT_FLOAT_EQ(gates[0].sound->volume, 0.5f);
    EXPECT_FLOAT_EQ(gates[2].sound->volume, 0.5f);
}

// Template and track both get an odd position, rotation and scale, so any of these leaking into
// the new gate shows up in the checks.
TEST_F(TrackManagerTest, CreateWaypointAddsAGateFromTheTemplateAtTheTrackOrigin) {
    build(2);
    SceneObject& tmpl = world.create("Template");
    tmpl.transform().set_position({7, 8, 9});
    tmpl.transform().set_euler_angles({10, 20, 30});
    tmpl.transform().local_scale = {3, 3, 3};
    world.create("Detector", &tmpl);
    track->waypointPrefab = &tmpl;
    Transform& t = track->transform();
    t.set_position({5, 0, 0});
    t.set_euler_angles({0, 90, 0});
    t.local_scale = {2, 2, 2};

    SceneObject* g = track->CreateWaypoint();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->parent(), &track->object());
    // The template's children must come along, not just its root object.
    EXPECT_NE(g->transform().find("Detector"), nullptr);
    // This is the world rotation: although the track is turned by 90 degrees, the new gate is not.
    EXPECT_LT(angle_between(g->transform().rotation(), kIdentity), 0.01f);
    // Scale and position are checked in local terms, so the gate sits at the track's origin, {5,
    // 0, 0}, and takes on the track's scale of 2.
    EXPECT_EQ(g->transform().local_scale, Vec3(1, 1, 1));
    EXPECT_EQ(g->transform().local_position, Vec3(0, 0, 0));
    // The list is read again before it is checked; the new gate must then come last, after the two
    // built ones.
    track->FindWayPoints();
    ASSERT_EQ(track->waypointArray.size(), 3u);
    EXPECT_EQ(track->waypointArray.back().get(), &g->transform());

    // Without a template the call returns null and logs the reason, so callers have to check the
    // result.
    track->waypointPrefab = nullptr;
    EXPECT_EQ(track->CreateWaypoint(), nullptr);
    EXPECT_TRUE(world.log().contains("no gate template"));
}

// Checks the markers both ways: no red line may lie anywhere but round an active anchor, and every
// active anchor must have one. Either check alone would let stray or missing markers through.
TEST_F(TrackManagerTest, TheDebugViewMarksEveryActiveAnchorInRed) {
    Renderer& renderer = world.engine().module<Renderer>();
    build(2);
    struct Anchor {
        const char* name;
        Vec3 at;
        bool active;
    };
    // The middle anchor is inactive and the anchors of a gate are 4 apart, so spheres of radius
    // 0.5 cannot touch and a line cannot be credited to the wrong one.
    const Anchor anchors[] = {{"p0", {0, 0, -4}, true}, {"pm0", {0, 0, 0}, false}, {"p1", {0, 0, 4}, true}};
    for (const Gate& g : gates)
        for (const Anchor& a : anchors) {
            SceneObject& o = world.create(a.name, g.root);
            o.transform().local_position = a.at;
            o.set_active(a.active);
        }
    // Has an anchor's name but no gate above it. A marker here would fail the first loop, which
    // knows only anchors of gates.
    SceneObject& stray = world.create("p0");  // not under a gate
    stray.transform().set_position({0, 50, 0});

    // Collects the debug lines afresh at each call and keeps those in the exact marker colour, so
    // other debug drawing does not disturb the test.
    auto marker_centres = [&] {
        DebugDraw d;
        renderer.collect_debug_lines(d);
        std::vector<DebugLine> red;
        for (const DebugLine& l : d.lines())
            if (l.color == Color{1, 0, 0, 0.6f}) red.push_back(l);
        return red;
    };
    const std::vector<DebugLine> red = marker_centres();
    // An empty list would let the next loop pass without checking anything.
    ASSERT_FALSE(red.empty());
    for (const DebugLine& l : red) {
        // Every line lies on a sphere of radius 0.5 round one active anchor.
        bool on_one = false;
        for (const Gate& g : gates)
            for (const Anchor& a : anchors) {
                if (!a.active) continue;
                const Vec3 c = g.root->transform().transform_point(a.at);
                // Both ends are tested, since a line from one sphere to another would have only
                // one end at the right distance.
                if (std::abs(distance(l.a, c) - 0.5f) < 1e-3f && std::abs(distance(l.b, c) - 0.5f) < 1e-3f)
                    on_one = true;
            }
        EXPECT_TRUE(on_one) << l.a.x << " " << l.a.y << " " << l.a.z;
    }
    for (const Gate& g : gates)
        for (const Anchor& a : anchors) {
            const Vec3 c = g.root->transform().transform_point(a.at);
            bool marked = false;
            // One end is enough here, as the loop above has shown that both ends lie on the same
            // sphere.
            for (const DebugLine& l : red) marked = marked || std::abs(distance(l.a, c) - 0.5f) < 1e-3f;
            EXPECT_EQ(marked, a.active) << g.root->name << " " << a.name;
        }

    // Switching the track off and on again takes effect at the next collection, with no frame in
    // between.
    track->object().set_active(false);
    EXPECT_TRUE(marker_centres().empty());
    track->object().set_active(true);
    EXPECT_FALSE(marker_centres().empty());
    // The renderer outlives the track, so collecting lines after the destruction must neither draw
    // old markers nor touch the removed object.
    world.engine().destroy(track->object());
    world.step();
    EXPECT_TRUE(marker_centres().empty());
}
