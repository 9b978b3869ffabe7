// Finding the fight on the shipped scene: the radar shows each live enemy and kit round the form that is out,
// the lock marker sits over the enemy the weapon aims at, and a hit turns the damage marker toward
// the shooter.
#include <gtest/gtest.h>

#include "combat/pickups/Item_Pickup.h"
#include "combat/weapon/GunFire.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "gameplay/HudRadar.h"
#include "navigation_scene.h"

namespace navigation_test {
namespace {

TEST(RadarPoint, AheadIsUpAndFarIsOnTheRim) {
    const struct {
        const char* what;
        engine::Vec3 there;
        float yaw;
        engine::Vec2 expected;
    } cases[] = {
        {"ahead, facing north", {0, 0, 30}, 0, {0, 50}},
        {"to the right, facing north", {30, 0, 0}, 0, {50, 0}},
        {"north while facing east is to the left", {0, 0, 30}, 90, {-50, 0}},
        {"beyond the range stays on the rim", {0, 0, 600}, 0, {0, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::Vec2 p = HudRadar::radar_point({0, 0, 0}, c.yaw, c.there, 60, 100);
        EXPECT_NEAR(p.x, c.expected.x, 0.01f);
        EXPECT_NEAR(p.y, c.expected.y, 0.01f);
    }
}

TEST_F(NavigationScene, TheRadarLockAndDamageMarkersFollowTheFight) {
    ASSERT_NO_FATAL_FAILURE(enter_gameplay(0));
    ASSERT_NO_FATAL_FAILURE(start());
    world->step(2);
    auto& radar = *at("HUD").get_component<HudRadar>();
    const size_t kits = world->engine().find_objects_of_type<Item_Pickup>().size();
    EXPECT_GT(kits, 0u);
    EXPECT_EQ(radar.blips_shown(), static_cast<int>(3 + kits)) << "level 0's three enemies and its kits";
    EXPECT_FALSE(active("HUD/DamageMarker"));

    // Next to the machine robot that walks the gate, the weapon locks on.
    engine::SceneObject& car = at("Car/Body");
    engine::SceneObject* enemy = world->find("Level 0/Enemies/Machine 1");
    ASSERT_NE(enemy, nullptr);
    car.transform().set_position(enemy->transform().position() + engine::Vec3{0, 0, -12});
    world->step(2);
    EXPECT_TRUE(radar.locked());
    EXPECT_TRUE(active("HUD/LockMarker"));

    car.get_component<GunFire>()->health -= 10;
    world->step();
    EXPECT_TRUE(active("HUD/DamageMarker"));
    EXPECT_GT(radar.damage_level(), 0.9f);
    world->step_seconds(2);
    EXPECT_FALSE(active("HUD/DamageMarker")) << "it fades";
}

}  // namespace
}  // namespace navigation_test
