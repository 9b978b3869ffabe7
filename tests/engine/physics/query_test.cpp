// Ray casts and overlap queries: layer masks, triggers, rays that start inside a collider.
#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/sphere_collider.h"
#include "physics_probe.h"

using namespace engine;

namespace {

// Three walls across the +Z axis at z = 2, 4 and 6 on layers 0, 3 and 8.
void make_walls(testing_support::World& w) {
    // The layer is part of each wall's name, so a test can tell from the name which layer was hit.
    // With a depth of 0.5 the near faces lie at z = 1.75, 3.75 and 5.75.
    const int layers[] = {0, 3, 8};
    for (int i = 0; i < 3; ++i) {
        SceneObject& wall = w.create("Wall" + std::to_string(layers[i]));
        wall.transform().local_position = {0, 0, 2.0f * (i + 1)};
        auto& box = wall.add_component<BoxCollider>();
        box.size = {4, 4, 0.5f};
        box.layer = layers[i];
    }
}

// One ray along +Z against the three walls: the mask to cast with and the name of the wall that
// must come back.
struct MaskCase {
    const char* name;
    int mask;
    const char* hit;  // "" for none
};

}  // namespace

class RaycastMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(RaycastMask, HitsTheNearestColliderOnAMaskedLayer) {
    testing_support::World w;
    make_walls(w);
    auto hit = Physics::raycast({0, 0, 0}, {0, 0, 1}, 100, GetParam().mask);
    const std::string want = GetParam().hit;
    // No wall may be hit in this case, so the test ends here and never dereferences an empty
    // result.
    if (want.empty()) {
        EXPECT_FALSE(hit);
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object()->name, want);
}

// Bit n of the mask selects layer n. Layers3And8 is 8 + 256 = 264: the ray passes Wall0 at z = 2
// because bit 0 is clear, then reports Wall3 at z = 4 because it is nearer than Wall8.
INSTANTIATE_TEST_SUITE_P(Masks, RaycastMask,
                         ::testing::Values(MaskCase{"All", all_layers, "Wall0"},
                                           MaskCase{"Layer0", 1 << 0, "Wall0"},
                                           MaskCase{"Layer3", 1 << 3, "Wall3"},
                                           MaskCase{"Layers3And8", (1 << 3) | (1 << 8), "Wall3"},
                                           MaskCase{"Layer8", 1 << 8, "Wall8"},
                                           MaskCase{"AllButTheWalls", ~((1 << 0) | (1 << 3) | (1 << 8)), ""},
                                           MaskCase{"Nothing", 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Raycast, GivesPointNormalAndDistance) {
    testing_support::World w;
    make_walls(w);
    // The direction has length 2 on purpose. The distance must still be in world units, 2 - 0.25 =
    // 1.75 to the near face; measured in multiples of the direction it would be 0.875.
    auto hit = Physics::raycast({1, 0.5f, 0}, {0, 0, 2}, 100);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 1.75f, 1e-4f);
    EXPECT_NEAR(hit->point.x, 1.0f, 1e-4f);
    EXPECT_NEAR(hit->point.y, 0.5f, 1e-4f);
    EXPECT_NEAR(hit->point.z, 1.75f, 1e-4f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
    // Compared by address: the hit has to refer to the wall's own transform, not to a copy.
    EXPECT_EQ(hit->transform(), &hit->object()->transform());
}

TEST(Raycast, StopsAtItsLength) {
    testing_support::World w;
    make_walls(w);
    // The near face is at 1.75, so the two lengths lie just short of it and just past it.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 1.7f));
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 1.8f));
}

TEST(Raycast, DegenerateRaysHitNothing) {
    testing_support::World w;
    make_walls(w);
    // In turn a direction without length, a zero range, a negative range and a NaN in the origin.
    // All of them point at walls otherwise, so a hit would show that the bad input was used.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 0}, 100));
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 0));
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, -5));
    EXPECT_FALSE(Physics::raycast({0, std::nanf(""), 0}, {0, 0, 1}, 100));
}

TEST(Raycast, PassesTriggersUnlessAskedAndIgnoresColliderItStartsIn) {
    testing_support::World w;
    make_walls(w);
    SceneObject& zone = w.create("Zone");
    zone.transform().local_position = {0, 0, 1};
    auto& box = zone.add_component<BoxCollider>();
    box.size = {4, 4, 0.5f};
    box.is_trigger = true;
    SceneObject& shell = w.create("Shell");
    shell.add_component<SphereCollider>().radius = 0.5f;

    // The origin is the centre of the Shell sphere, which the ray therefore ignores. It then
    // crosses the trigger at z = 0.75 to 1.25 and stops at Wall0.
    auto hit = Physics::raycast({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object()->name, "Wall0");
    // With triggers included the Zone's face at 0.75 comes before Wall0's at 1.75; the Shell is
    // still passed over.
    hit = Physics::raycast({0, 0, 0}, {0, 0, 1}, 100, all_layers, true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object()->name, "Zone");
}

TEST(Raycast, ALayerOutsideTheRangeIsNeverSelected) {
    testing_support::World w;
    SceneObject& odd = w.create("Odd");
    odd.transform().local_position = {0, 0, 3};
    // Masks have bits 0 to 31, so no mask can name layer 40 and even the default mask misses this
    // box.
    odd.add_component<BoxCollider>().layer = 40;
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 100));
    // Three steps but one log entry: the complaint must not be repeated on every step.
    w.step(3);
    EXPECT_EQ(w.log().count("layer 40 is outside 0..31"), 1u);
}

TEST(OverlapSphere, FindsWhatItTouchesOnMaskedLayers) {
    testing_support::World w;
    make_walls(w);
    SceneObject& zone = w.create("Zone");
    zone.transform().local_position = {0, 0, 3};
    auto& box = zone.add_component<BoxCollider>();
    box.is_trigger = true;

    // The names keep the order of the query result, so the comparisons below check that order as
    // well as the content.
    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found) out.push_back(c->object().name);
        return out;
    };
    using V = std::vector<std::string>;
    // The sphere covers z = 2 to 4. It reaches past Wall0's back face at 2.25 and Wall3's near
    // face at 3.75 but stays clear of Wall8 at 5.75; the trigger is left out by default.
    EXPECT_EQ(names(Physics::overlap_sphere({0, 0, 3}, 1.0f)), (V{"Wall0", "Wall3"}));
    EXPECT_EQ(names(Physics::overlap_sphere({0, 0, 3}, 1.0f, 1 << 3)), (V{"Wall3"}));
    EXPECT_EQ(names(Physics::overlap_sphere({0, 0, 3}, 1.0f, all_layers, true)),
              (V{"Wall0", "Wall3", "Zone"}));
    // A radius of 0.5 covers only z = 2.5 to 3.5, the gap between the two walls. In the next case
    // the walls end at x = 2, far from a sphere at x = 10.
    EXPECT_EQ(names(Physics::overlap_sphere({0, 0, 3}, 0.5f)), V{});
    EXPECT_EQ(names(Physics::overlap_sphere({10, 0, 3}, 1.0f)), V{});
}
