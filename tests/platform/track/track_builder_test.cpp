// The track builder: every frame it has the track re-read its gates and re-apply light range and
// sound level, and lays the path line through the gates' active anchors in gate order.
#include "platform/track/track_builder.h"

#include <gtest/gtest.h>

#include "stand_in_track.h"
#include "support/world.h"

using namespace engine;
using platform::TrackBuilder;
using track_platform_test::StandInTrack;

namespace {

// The builder sits on the path line's own object and is never handed the track, so the tests also
// cover it finding the track by itself. The raw pointers are borrowed from objects that live in
// the world.
class TrackBuilderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        track = &world.create("TrackManager").add_component<StandInTrack>();
        // The track is raised by 10 so that world and local positions differ: a gate at local {0,
        // 0, 0} has to give points at height 10.
        track->transform().set_position({0, 10, 0});
        SceneObject& path = world.create("Path Line");
        line = &path.add_component<LineRenderer>();
        // Starts out false so that the path test can tell the builder itself switches the line to
        // world space.
        line->use_world_space = false;
        builder = &path.add_component<TrackBuilder>();
    }
    SceneObject& gate(const char* name, const Vec3& at) {
        SceneObject& g = world.create(name, &track->object());
        g.transform().local_position = at;
        return g;
    }
    void anchor(SceneObject& g, const char* name, const Vec3& at, bool active = true) {
        SceneObject& a = world.create(name, &g);
        a.transform().local_position = at;
        a.set_active(active);
    }
    testing_support::World world;
    StandInTrack* track = nullptr;
    LineRenderer* line = nullptr;
    TrackBuilder* builder = nullptr;
};

}  // namespace

TEST_F(TrackBuilderTest, EveryFrameTheTrackRereadsItsGatesThenLightsThenSounds) {
    world.step(3);
    const std::vector<std::string> once{"find", "lights", "sound"};
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(track->calls, expected);

    builder->set_enabled(false);
    world.step(2);
    // Three frames of three calls make 9; the two frames with the builder disabled must add none.
    EXPECT_EQ(track->calls.size(), 9u);
}

TEST_F(TrackBuilderTest, ThePathRunsThroughTheActiveAnchorsGateByGate) {
    SceneObject& a = gate("Gate A", {0, 0, 0});
    // Out of order among the children: the path still takes p0, pm0, p1.
    anchor(a, "p1", {0, 0, 4});
    anchor(a, "p0", {0, 0, -4});
    anchor(a, "pm0", {0, 0, 0});
    SceneObject& b = gate("Gate B", {20, 0, 0});
    anchor(b, "p0", {0, 0, -4});
    // An inactive anchor is left out and nothing stands in for it, so this gate gives two points.
    anchor(b, "pm0", {0, 0, 0}, false);
    anchor(b, "p1", {0, 0, 4});
    gate("Gate C", {20, 0, 20});  // no anchors: its own position
    // Turning the gate a quarter round y carries its anchors along: p0 at local {0, 0, -4} becomes
    // an offset of {-4, 0, 0}, which gives x = 20 - 4 = 16, and p1 gives 24.
    b.transform().set_euler_angles({0, 90, 0});

    world.step();
    // Three points from Gate A, two from Gate B and one from Gate C, in the order the gates were
    // created.
    const std::vector<Vec3> expected{{0, 10, -4}, {0, 10, 0},  {0, 10, 4},
                                     {16, 10, 0}, {24, 10, 0}, {20, 10, 20}};
    // Has to be an ASSERT, because the loop below indexes the line by the expected size.
    ASSERT_EQ(line->positions.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(glm::length(line->positions[i] - expected[i]), 0, 1e-4f);
    }
    EXPECT_TRUE(line->use_world_space);

    // Moving a gate moves the line on the next frame.
    a.transform().local_position = {0, 5, 0};
    world.step();
    // Track height 10 plus the gate's new local height 5 gives 15.
    EXPECT_NEAR(line->positions[0].y, 15, 1e-4f);
}

TEST_F(TrackBuilderTest, WithoutATrackItWarnsOnceAndLeavesTheLineAlone) {
    world.engine().destroy(track->object());
    world.step();
    // Two made-up points act as a marker: a builder that still wrote to the line, or cleared it,
    // would change their count.
    line->positions = {{1, 2, 3}, {4, 5, 6}};
    world.step(5);
    // The builder has run six frames without a track by now, one before the marker points and five
    // after, yet the log holds a single warning.
    EXPECT_EQ(world.log().count("no track to build"), 1u);
    EXPECT_EQ(line->positions.size(), 2u);
}

TEST_F(TrackBuilderTest, AnInactiveTrackIsNotBuilt) {
    world.step();
    track->object().set_active(false);
    // Counted after the track is switched off, so the calls of the earlier active frame do not
    // matter.
    const size_t calls = track->calls.size();
    world.step(2);
    EXPECT_EQ(track->calls.size(), calls);
}
