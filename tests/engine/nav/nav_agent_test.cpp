// Nav agents walking on the nav mesh built from a scene's static colliders.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "support/world.h"

using namespace engine;

namespace {

// 30 x 30 ground with its top at y = 0 and a wall across the middle, x from -5 to 5 at z = 0.
void make_arena(testing_support::World& w, bool wall = true) {
    // The box is 1 high and centred at y = -0.5, which puts its top at 0. The wall, 2 high and
    // centred at y = 1, stands on it and covers z from -0.5 to 0.5.
    SceneObject& ground = w.create("Ground");
    ground.transform().local_position = {0, -0.5f, 0};
    ground.add_component<BoxCollider>().size = {30, 1, 30};
    if (!wall) return;
    SceneObject& obstacle = w.create("Wall");
    obstacle.transform().local_position = {0, 1, 0};
    obstacle.add_component<BoxCollider>().size = {10, 2, 1};
}

// Builds no nav mesh. A test that needs a path at once calls rebuild() first; otherwise the mesh
// comes with the first frame that has agents.
NavAgent& make_agent(testing_support::World& w, const Vec3& at, const char* name = "Robot") {
    SceneObject& o = w.create(name);
    o.transform().local_position = at;
    return o.add_component<NavAgent>();
}

// Positions of the agent after every frame.
std::vector<Vec3> walk(testing_support::World& w, NavAgent& agent, int frames) {
    std::vector<Vec3> track;
    for (int i = 0; i < frames; ++i) {
        w.step();
        track.push_back(agent.transform().position());
    }
    return track;
}

}  // namespace

TEST(NavAgent, WalksAroundAnObstacleToItsDestination) {
    testing_support::World w;
    make_arena(w);
    NavAgent& agent = make_agent(w, {0, 0, -5});
    // The colliders must be in place before this, and the mesh before set_destination, because the
    // path is looked at before any frame has run.
    ASSERT_TRUE(w.engine().module<NavWorld>().rebuild());
    ASSERT_TRUE(agent.set_destination({0, 0, 5}));
    EXPECT_TRUE(agent.has_path());
    // The straight line is 10 long. Round an end of the wall, by its corners at x = 5 and z = -0.5
    // and 0.5, it is about 14.4, so 12 tells the two apart.
    EXPECT_GT(agent.remaining_distance(), 12.0f) << "the path goes round the wall, not through it";

    // Sixty frames make one second, so this gives the agent eight seconds.
    const auto track = walk(w, agent, 8 * 60);
    float widest = 0;
    for (const Vec3& p : track) {
        // This is the wall's own outline, without any margin for the agent's width.
        EXPECT_FALSE(std::abs(p.x) < 5.0f && std::abs(p.z) < 0.5f)
            << "inside the wall at " << p.x << ", " << p.z;
        EXPECT_NEAR(p.y, 0.0f, 0.15f) << "on the ground's top";
        widest = std::max(widest, std::abs(p.x));
    }
    // Together with the check in the loop: the agent got to the other side by passing an end of
    // the wall.
    EXPECT_GE(widest, 5.0f);
    EXPECT_LT(distance(agent.transform().position(), {0, 0, 5}), 0.2f);
    EXPECT_FALSE(agent.has_path()) << "arrived";
    EXPECT_LT(agent.remaining_distance(), 0.2f);
    EXPECT_GT(agent.transform().forward().z, 0.5f) << "it turned toward where it walked";
}

TEST(NavAgent, StoppedItStandsAndKeepsItsDestinationReleasedItGoesOn) {
    testing_support::World w;
    make_arena(w);
    NavAgent& agent = make_agent(w, {0, 0, -5});
    w.engine().module<NavWorld>().rebuild();
    agent.set_destination({0, 0, 5});
    w.step(60);
    const Vec3 halfway = agent.transform().position();
    // The agent must be well on its way before it is stopped, or the checks below would prove
    // nothing.
    EXPECT_GT(distance(halfway, {0, 0, -5}), 2.0f);
    const float left = agent.remaining_distance();

    // Stopping is not the same as clearing the path: destination, path and remaining distance
    // stay, and only the movement ends. The position is compared exactly, so even a slow drift
    // over the two seconds would fail.
    agent.is_stopped = true;
    w.step(120);
    EXPECT_EQ(agent.transform().position(), halfway);
    EXPECT_EQ(agent.destination(), Vec3(0, 0, 5));
    EXPECT_TRUE(agent.has_path());
    EXPECT_NEAR(agent.remaining_distance(), left, 1e-3f);
    EXPECT_EQ(agent.velocity(), Vec3(0));

    agent.is_stopped = false;
    w.step(8 * 60);
    EXPECT_LT(distance(agent.transform().position(), {0, 0, 5}), 0.2f);
}

TEST(NavAgent, StopsAtItsStoppingDistance) {
    testing_support::World w;
    make_arena(w, false);
    NavAgent& agent = make_agent(w, {-8, 0, 0});
    // The destination is at x = 8, so the agent has to halt at 6. That is 14 units at speed 4, or
    // 3.5 seconds of the six it gets. The path then counts as finished although 2 units remain.
    agent.stopping_distance = 2;
    agent.speed = 4;
    agent.set_destination({8, 0, 0});
    walk(w, agent, 6 * 60);
    EXPECT_NEAR(agent.transform().position().x, 6.0f, 0.05f);
    EXPECT_NEAR(agent.remaining_distance(), 2.0f, 0.05f);
    EXPECT_FALSE(agent.has_path());
}

TEST(NavAgent, WalksAtItsSpeed) {
    testing_support::World w;
    make_arena(w, false);
    NavAgent& agent = make_agent(w, {-8, 0, 0});
    agent.speed = 3;
    agent.set_destination({8, 0, 0});
    w.step(2);  // the mesh is built on the first frame with agents
    const float x0 = agent.transform().position().x;
    w.step(60);
    // Sixty frames are one second, which at speed 3 makes 3 units. The way is 16 long, so the
    // agent is still far from slowing down or arriving.
    EXPECT_NEAR(agent.transform().position().x - x0, 3.0f, 0.01f);
    EXPECT_NEAR(agent.velocity().x, 3.0f, 0.01f);
}

TEST(NavAgent, WithoutANavMeshItWalksStraightAndSaysSoOnce) {
    testing_support::World w;
    // There is no ground in this world, so no mesh can be built. The agents have 5 and 2 units to
    // go, on different heights, and each must reach its exact point.
    NavAgent& a = make_agent(w, {0, 0, 0}, "A");
    NavAgent& b = make_agent(w, {0, 5, 0}, "B");
    a.set_destination({3, 0, 4});
    b.set_destination({0, 5, -2});
    w.step(3 * 60);
    EXPECT_EQ(w.engine().module<NavWorld>().mesh(), nullptr);
    EXPECT_LT(distance(a.transform().position(), {3, 0, 4}), 1e-3f);
    EXPECT_LT(distance(b.transform().position(), {0, 5, -2}), 1e-3f);
    // One message for the whole world, not one for each agent or frame.
    EXPECT_EQ(w.log().count("agents walk straight"), 1u);
}

TEST(NavAgent, WarpKeepsTheDestination) {
    testing_support::World w;
    make_arena(w);
    NavAgent& agent = make_agent(w, {0, 0, -5});
    w.engine().module<NavWorld>().rebuild();
    // Away from the wall at first. After the warp to z = 10 the same destination lies on the other
    // side of it, so the old path is of no use and a new one is needed.
    agent.set_destination({0, 0, -10});
    w.step(10);
    EXPECT_TRUE(agent.warp({10, 0, 10}));
    EXPECT_EQ(agent.transform().position(), Vec3(10, 0, 10));
    EXPECT_EQ(agent.destination(), Vec3(0, 0, -10));
    w.step(10 * 60);
    EXPECT_LT(distance(agent.transform().position(), {0, 0, -10}), 0.2f);
    // The ground ends at 15 in x and z. A point with no mesh near it is refused.
    EXPECT_FALSE(agent.warp({100, 0, 100})) << "off the mesh";
}

TEST(NavAgent, AScriptThatMovesTheObjectGetsAPathFromThere) {
    testing_support::World w;
    make_arena(w);
    NavAgent& agent = make_agent(w, {0, 0, -5});
    // Set before any mesh exists, so the path has to come with the first frame.
    agent.set_destination({0, 0, 5});
    w.step(30);
    // Moved through the transform and not by warp, so the agent has to notice by itself. The new
    // place is already beyond the wall, and corners planned from the old one no longer fit.
    agent.transform().set_position({8, 0, 8});
    w.step(8 * 60);
    EXPECT_LT(distance(agent.transform().position(), {0, 0, 5}), 0.2f);
}

TEST(NavAgent, ADestinationOffTheMeshIsRefusedWithAWarning) {
    testing_support::World w;
    make_arena(w);
    NavAgent& agent = make_agent(w, {0, 0, -5});
    w.engine().module<NavWorld>().rebuild();
    // Far outside the ground, which ends at z = 15. The agent gets no path and stays where it is,
    // and the 30 frames that follow must not repeat the warning.
    EXPECT_FALSE(agent.set_destination({0, 0, 500}));
    EXPECT_FALSE(agent.has_path());
    w.step(30);
    EXPECT_EQ(agent.transform().position(), Vec3(0, 0, -5));
    EXPECT_EQ(w.log().count("destination is off the nav mesh"), 1u);
}

TEST(NavAgent, StartsAgainWhereItStandsAfterBeingSwitchedOff) {
    testing_support::World w;
    make_arena(w, false);
    NavAgent& agent = make_agent(w, {-8, 0, 0});
    agent.set_destination({8, 0, 0});
    w.step(30);
    agent.object().set_active(false);
    // Moved while switched off. The agent must neither pull the object back now nor go on from its
    // old place once it is active again; it still has its destination and sets out from here.
    agent.transform().set_position({-8, 0, 8});
    w.step(30);
    EXPECT_EQ(agent.transform().position(), Vec3(-8, 0, 8));
    agent.object().set_active(true);
    w.step(8 * 60);
    EXPECT_LT(distance(agent.transform().position(), {8, 0, 0}), 0.2f);
}

// What shapes the mesh: static solid colliders only.
struct Blocker {
    // One case of the table below. name becomes part of the test's name, dress changes the box
    // before the mesh is built, and blocks tells whether the path should then have to go round it.
    const char* name;
    void (*dress)(SceneObject&);
    bool blocks;
};

class NavMeshGeometry : public ::testing::TestWithParam<Blocker> {};

TEST_P(NavMeshGeometry, OnlyStaticSolidCollidersAreObstacles) {
    testing_support::World w;
    make_arena(w, false);
    SceneObject& thing = w.create("Thing");
    // The same place and size as the wall of make_arena, so a box that counts as an obstacle
    // stands right across the straight way.
    thing.transform().local_position = {0, 1, 0};
    auto& box = thing.add_component<BoxCollider>();
    box.size = {10, 2, 1};
    GetParam().dress(thing);
    auto& nav = w.engine().module<NavWorld>();
    ASSERT_TRUE(nav.rebuild());
    const auto path = nav.find_path({0, 0, -5}, {0, 0, 5});
    ASSERT_GE(path.size(), 2u);
    // A free way has just two corners, its start and its end. Any more mean a detour.
    EXPECT_EQ(path.size() > 2, GetParam().blocks) << path.size() << " corners";
}

// GoogleTest takes only letters, digits and underscores in these names, and no two may be equal.
// "Static" leaves the box as it is and is the one case that blocks.
INSTANTIATE_TEST_SUITE_P(
    Colliders, NavMeshGeometry,
    ::testing::Values(
        Blocker{"Static", [](SceneObject&) {}, true},
        Blocker{"Trigger", [](SceneObject& o) { o.get_component<BoxCollider>()->is_trigger = true; }, false},
        Blocker{"RigidBody", [](SceneObject& o) { o.add_component<Rigidbody>().is_kinematic = true; }, false},
        Blocker{"AnAgentsOwn", [](SceneObject& o) { o.add_component<NavAgent>(); }, false},
        Blocker{"Disabled", [](SceneObject& o) { o.get_component<BoxCollider>()->set_enabled(false); },
                false},
        Blocker{"Inactive", [](SceneObject& o) { o.set_active(false); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavWorld, RebuildTakesTheSceneAsItStands) {
    testing_support::World w;
    make_arena(w, false);
    auto& nav = w.engine().module<NavWorld>();
    ASSERT_TRUE(nav.rebuild());
    EXPECT_EQ(nav.find_path({0, 0, -5}, {0, 0, 5}).size(), 2u);
    // Compared after the second rebuild, which has to raise it.
    const uint64_t before = nav.generation();
    SceneObject& wall = w.create("Wall");
    wall.transform().local_position = {0, 1, 0};
    wall.add_component<BoxCollider>().size = {10, 2, 1};
    ASSERT_TRUE(nav.rebuild());
    EXPECT_GT(nav.find_path({0, 0, -5}, {0, 0, 5}).size(), 2u);
    EXPECT_GT(nav.generation(), before);
    // The point is half a unit above the ground, within the reach of 1 given here. The next one is
    // 5 above it and finds nothing, so the height counts as well.
    EXPECT_TRUE(nav.sample_position({3, 0.5f, 3}, 1.0f));
    EXPECT_FALSE(nav.sample_position({3, 5, 3}, 1.0f));
}

TEST(NavWorld, BuiltWhenASceneLoads) {
    testing_support::World w;
    ASSERT_EQ(w.load_fixture("nav_arena"), "");
    // Neither rebuild() nor a frame has run yet, so the module and its mesh can only have come
    // from the load.
    auto* nav = w.engine().find_module<NavWorld>();
    ASSERT_NE(nav, nullptr);
    ASSERT_NE(nav->mesh(), nullptr);
    NavAgent* agent = w.find("Robot")->get_component<NavAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_FLOAT_EQ(agent->speed, 5.0f);
    EXPECT_FLOAT_EQ(agent->stopping_distance, 0.5f);
    agent->set_destination({0, 0, 5});
    EXPECT_GT(agent->remaining_distance(), 12.0f) << "round the wall of the file";
    w.step(6 * 60);
    // The fixture's stopping distance is 0.5, so the agent halts that far from its goal. The rest
    // is tolerance.
    EXPECT_LT(distance(agent->transform().position(), {0, 0, 5}), 0.6f);
}
