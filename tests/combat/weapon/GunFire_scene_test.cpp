// The weapon as a scene sets it up: the shipped shot and missile templates, driven by the on-screen
// fire pad and missile button.
#include <gtest/gtest.h>

#include "weapon_world.h"

using namespace engine;

TEST(GunFireScene, TheFirePadAndMissileButtonHurtTheEnemyAhead) {
    testing_support::World world;
    ASSERT_EQ(world.load_fixture("combat_weapon_form"), "");
    auto* gun = world.find("Humanoid")->get_component<GunFire>();
    auto* enemy = world.find("Enemy")->get_component<AI_Contoller>();
    auto* pad = world.find("Canvas/Fire")->get_component<PointerEvents>();
    auto* missile_button = world.find("Canvas/Missile")->get_component<Button>();
    world.step();
    ASSERT_EQ(gun->Enemies.size(), 1u);

    pad->on_pointer_down();
    world.step_seconds(1.0);  // two volleys, each shot a quarter second in flight
    pad->on_pointer_up();
    world.step_seconds(1.0);
    EXPECT_FLOAT_EQ(enemy->Health, 100 - 2 * 18);
    EXPECT_FLOAT_EQ(world.find("Canvas/Health")->get_component<Image>()->fill_amount, 1);

    // The weapon aims the missile template when it starts, so the level's first salvo already flies
    // at the default aim point, through the enemy.
    missile_button->click();
    EXPECT_FALSE(missile_button->interactable);
    world.step_seconds(5.1);
    EXPECT_FLOAT_EQ(enemy->Health, 100 - 2 * 18 - 60);
    EXPECT_TRUE(missile_button->interactable);
    missile_button->click();
    world.step_seconds(2);
    EXPECT_LE(enemy->Health, 0);
}
