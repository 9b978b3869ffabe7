#include "combat/enemies/Drone_AI.h"

#include <gtest/gtest.h>

#include "combat/weapon/GunFire.h"
#include "engine/physics/sphere_collider.h"
#include "support/world.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using testing_support::World;

// A flying enemy with its own weapon, and a visitor that may or may not be the player's flying form.
class DroneEnemy : public testing::Test {
  protected:
    void SetUp() override {
        SceneObject& drone = world.create("EnemyDrone");
        drone.set_tag("Enemy");
        drone_ai = &drone.add_component<Drone_AI>();
        gun = &drone.add_component<GunFire>();
        visitor = &world.create("Visitor");
        visitor->transform().local_position = {0, 5, 0};
        visitor_collider = &visitor->add_component<engine::SphereCollider>();
        world.step();
    }

    World world;
    Drone_AI* drone_ai = nullptr;
    GunFire* gun = nullptr;
    SceneObject* visitor = nullptr;
    engine::SphereCollider* visitor_collider = nullptr;
};

// Through physics: the flying form flies into the drone's trigger sphere and out again.
TEST_F(DroneEnemy, TheFlyingFormEnteringIsFacedAndFiredAtUntilItLeaves) {
    auto& volume = drone_ai->object().add_component<engine::SphereCollider>();
    volume.is_trigger = true;
    volume.radius = 6;
    visitor->set_tag("Zindle");
    visitor->transform().local_position = {0, 0, 40};
    world.step(3);
    ASSERT_FALSE(drone_ai->isLooking);

    visitor->transform().local_position = {4, 0, 3};
    world.step(3);
    EXPECT_EQ(drone_ai->Player.get(), visitor);
    EXPECT_TRUE(drone_ai->isLooking);
    EXPECT_TRUE(gun->isFiring);
    EXPECT_EQ(world.log().count(" I am here to fight You"), 1u);
    const Vec3 f = drone_ai->transform().forward();
    EXPECT_NEAR(f.x, 0.8f, 1e-4f);
    EXPECT_NEAR(f.z, 0.6f, 1e-4f);

    visitor->transform().local_position = {0, 0, 40};
    world.step(3);
    EXPECT_FALSE(drone_ai->isLooking);
    EXPECT_FALSE(gun->isFiring);
    const engine::Quat held = drone_ai->transform().rotation();
    world.step();
    EXPECT_EQ(drone_ai->transform().rotation(), held);
}

TEST_F(DroneEnemy, OtherVisitorsAreIgnored) {
    for (const char* tag : {"Player", "Enemy", "Untagged"}) {
        visitor->set_tag(tag);
        drone_ai->on_trigger_enter(*visitor_collider);
        EXPECT_FALSE(drone_ai->isLooking) << tag;
        EXPECT_FALSE(gun->isFiring) << tag;
        EXPECT_FALSE(drone_ai->Player) << tag;
    }
    EXPECT_EQ(world.log().count(" I am here to fight You"), 0u);
}

// Up hint world forward: looking straight up still gives a rotation, and the forward axis points at it.
TEST_F(DroneEnemy, LooksStraightUpWithoutLosingItsAim) {
    visitor->set_tag("Zindle");
    drone_ai->on_trigger_enter(*visitor_collider);
    world.step();
    const Vec3 f = drone_ai->transform().forward();
    EXPECT_NEAR(f.y, 1.0f, 1e-4f);
}

}  // namespace
