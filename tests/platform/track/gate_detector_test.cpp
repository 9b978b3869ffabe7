// The gate detector: only a collider whose topmost parent is tagged "Player" passes; it plays the
// gate's sound, then reports the gate (its parent) to the track named "TrackManager".
#include "platform/track/gate_detector.h"

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "stand_in_track.h"
#include "support/assets.h"
#include "support/world.h"

using namespace engine;
using platform::GateDetector;
using track_platform_test::StandInTrack;

namespace {

// Builds TrackManager, then Gate 0 under it, with the sound and the Detector as the gate's
// children. The detector looks up its track and sound by these names, so they are part of the
// test.
class GateDetectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world.create("TrackManager");
        track = &world.find("TrackManager")->add_component<StandInTrack>();
        gate = &world.create("Gate 0", &track->object());
        // Visitors are moved to this same point, which puts them in the middle of the detector's
        // box.
        gate->transform().set_position({0, 5, 0});
        sound = &world.create("sound", gate).add_component<AudioSource>();
        sound->clip = testing_support::asset<AudioClip>("sounds/click.wav");
        SceneObject& d = world.create("Detector", gate);
        box = &d.add_component<BoxCollider>();
        box->size = {6, 6, 1};
        box->is_trigger = false;  // the detector makes it a trigger itself
        detector = &d.add_component<GateDetector>();
    }
    // Counts every play of the gate's sound since the world was made, so a test compares the
    // values before and after a visit.
    size_t plays() {
        size_t n = 0;
        for (const AudioEvent& e : AudioRecorder::of(world.engine()).events())
            if (e.kind == AudioEvent::Kind::play && e.source == "TrackManager/Gate 0/sound") ++n;
        return n;
    }
    // A collider `depth` levels under a new top object, moved into the gate for a few frames.
    void enter_with(const char* top_tag, int depth, const char* collider_tag = "Untagged") {
        SceneObject* o = &world.create("Visitor");
        o->set_tag(top_tag);
        SceneObject* top = o;
        // Each part is created under the one before, so o ends as the deepest object while top
        // keeps the root. With depth 0 both are the same object.
        for (int i = 0; i < depth; ++i) o = &world.create("Part " + std::to_string(i), o);
        // With depth 0 the collider sits on the top object, so top_tag applies and collider_tag is
        // ignored; this is why such cases can pass an empty string.
        o->set_tag(depth > 0 ? collider_tag : top_tag);
        o->add_component<SphereCollider>().radius = 0.5f;
        top->transform().set_position({0, 5, 0});
        world.step(3);
        // Removing the visitor lets the next one enter an empty gate; the extra step gives the
        // removal a frame to take effect.
        world.engine().destroy(*top);
        world.step();
    }
    using World = testing_support::World;
    World world;
    StandInTrack* track = nullptr;
    SceneObject* gate = nullptr;
    AudioSource* sound = nullptr;
    BoxCollider* box = nullptr;
    GateDetector* detector = nullptr;
};

}  // namespace

TEST_F(GateDetectorTest, OnlyAColliderUnderAPlayerTaggedTopObjectPasses) {
    // Gives the detector a frame to find its track and sound before the first visitor arrives.
    world.step();
    struct Case {
        const char* what;
        const char* top_tag;
        int depth;
        const char* collider_tag;
        bool passes;
    };
    // The third row has the Player tag on the collider but not on its top object, and the second
    // has it the other way round. Together they show that only the topmost parent's tag counts.
    const Case cases[] = {
        {"the player's own collider", "Player", 0, "", true},
        {"a collider on a part of the player", "Player", 2, "Untagged", true},
        {"a Player-tagged part of something else", "Untagged", 1, "Player", false},
        {"an enemy", "Enemy", 0, "", false},
        {"the flying form's tag is not enough", "Zindle", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        track->calls.clear();
        // The play count runs on across the cases, so each one is judged by its difference,
        // whereas the track's calls are simply cleared.
        const size_t before = plays();
        enter_with(c.top_tag, c.depth, c.collider_tag);
        EXPECT_EQ(track->calls,
                  c.passes ? std::vector<std::string>{"passed Gate 0"} : std::vector<std::string>{});
        EXPECT_EQ(plays() - before, c.passes ? 1u : 0u);
    }
}

TEST_F(GateDetectorTest, ThePassSoundStartsBeforeTheTrackHearsOfThePass) {
    world.step();
    // Stops here if the sound file did not load, since the check on playing would then say nothing
    // about the order.
    ASSERT_TRUE(sound->clip);
    bool playing_when_told = false;
    track->on_pass = [&] { playing_when_told = sound->is_playing(); };
    enter_with("Player", 0);
    EXPECT_TRUE(playing_when_told);
}

TEST_F(GateDetectorTest, StartFindsTheTrackAndTheSoundAndMakesTheBoxATrigger) {
    world.step();
    EXPECT_TRUE(box->is_trigger);
    EXPECT_EQ(detector->track(), track);
    EXPECT_EQ(detector->pass_sound(), sound);
    // With everything in place the detector logs nothing, so a line with its name would mean that
    // a lookup had failed.
    EXPECT_FALSE(world.log().contains("GateDetector"));
}

// Each half works without the other: with no track the sound still plays once, and with no sound
// the track is still told once.
TEST(GateDetectorLookups, AMissingTrackOrSoundIsLoggedAndThePassGoesOnWithoutIt) {
    struct Case {
        const char* what;
        bool remove_track, remove_sound;
        const char* logged;
        size_t sounds, passes;
    };
    const Case cases[] = {
        {"no track", true, false, "no object named \"TrackManager\"", 1, 0},
        {"no sound", false, true, "no \"sound\" child", 0, 1},
    };
    const auto clip = testing_support::asset<AudioClip>("sounds/click.wav");
    ASSERT_TRUE(clip);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::World w;
        SceneObject& t = w.create(c.remove_track ? "Somewhere" : "TrackManager");
        auto& st = t.add_component<StandInTrack>();
        SceneObject& g = w.create("Gate", &t);
        if (!c.remove_sound) w.create("sound", &g).add_component<AudioSource>().clip = clip;
        SceneObject& d = w.create("Detector", &g);
        d.add_component<BoxCollider>().size = {6, 6, 1};
        d.add_component<GateDetector>();
        w.step();
        EXPECT_TRUE(w.log().contains(c.logged));
        SceneObject& p = w.create("Flyer");
        p.set_tag("Player");
        p.add_component<SphereCollider>();
        w.step(3);
        size_t played = 0;
        // Counting every play is enough here, because this world has at most one audio source.
        for (const AudioEvent& e : AudioRecorder::of(w.engine()).events())
            played += e.kind == AudioEvent::Kind::play ? 1 : 0;
        EXPECT_EQ(played, c.sounds);
        EXPECT_EQ(st.calls.size(), c.passes);
    }
}

TEST_F(GateDetectorTest, WithoutABoxItSaysSoAndStaysQuiet) {
    // A second detector under the same gate, this one without a collider. The fixture's own
    // detector keeps its box, so the single log line can only come from the new one.
    world.create("Detector", gate).add_component<GateDetector>();
    world.step();
    EXPECT_EQ(world.log().count("GateDetector on 'TrackManager/Gate 0/Detector': no box collider"), 1u);
    enter_with("Player", 0);
    EXPECT_EQ(track->calls.size(), 1u) << "only the detector with a box hears the flyer";
}
