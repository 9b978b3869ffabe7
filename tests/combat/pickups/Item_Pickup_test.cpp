// A health kit heals the first player form that touches it to full, counts once and goes away.
#include "combat/pickups/Item_Pickup.h"

#include <gtest/gtest.h>

#include "gameplay/GameManager.h"
#include "pickups_world.h"

using namespace engine;
using pickups_test::Level;

namespace {

struct Kit {
    SceneObject* root = nullptr;
    SceneObject* look = nullptr;  // the kit's third child, hidden when it is taken
    Item_Pickup* pickup = nullptr;
};

// The order of creation sets the child order: Pickup is 0, Glow 1 and Look 2. Glow is needed to
// make Look the third child, the one that gets hidden.
Kit make_kit(Level& level, const Vec3& at) {
    Kit k;
    k.root = &level.world.create("HealthKit");
    k.pickup = &level.trigger<Item_Pickup>("Pickup", at, k.root);
    level.world.create("Glow", k.root);
    k.look = &level.world.create("Look", k.root);
    return k;
}

}  // namespace

TEST(Item_Pickup, AFormAt37HealthIsHealedTo100AndTheKitCountsOnce) {
    Level level;
    Kit kit = make_kit(level, {0, 0, 0});
    GunFire& gun = level.form("Humanoid", {10, 0, 0});
    gun.health = 37;
    level.world.step(2);
    // The counter is static and carries over from one level to the next, so the tests compare
    // against its value at the start and not against 0.
    const int32_t picked = GameManager::healthKitPicked;

    gun.transform().set_position({0.5f, 0, 0});
    level.world.step();
    EXPECT_FLOAT_EQ(gun.health, 100);
    EXPECT_FLOAT_EQ(gun.Health_Bar->fill_amount, 1);
    EXPECT_EQ(GameManager::healthKitPicked, picked + 1);
    EXPECT_FALSE(kit.look->active_self());
    // The trigger itself is removed, while the look is hidden and can still be read through the
    // kit.
    EXPECT_EQ(level.world.find("HealthKit/Pickup"), nullptr);

    // Walking back and forth over where it stood counts nothing more.
    for (float x : {10.0f, 0.0f, 10.0f, 0.0f}) {
        gun.transform().set_position({x, 0, 0});
        level.world.step(2);
    }
    EXPECT_EQ(GameManager::healthKitPicked, picked + 1);
}

TEST(Item_Pickup, TwoFormsTouchingInOneStepTakeItOnce) {
    Level level;
    make_kit(level, {0, 0, 0});
    // Both forms overlap the kit from the first step, 0.5 to either side of its centre, so neither
    // has a head start.
    GunFire& first = level.form("Humanoid", {0.5f, 0, 0});
    GunFire& second = level.form("Car", {-0.5f, 0, 0});
    first.health = 40;
    second.health = 40;
    const int32_t picked = GameManager::healthKitPicked;
    level.world.step(3);
    EXPECT_EQ(GameManager::healthKitPicked, picked + 1);
    // Which of the two is healed is left open. Each comparison counts as 0 or 1, so healths of 100
    // and 40 give 1, while healing both gives 2 and healing neither gives 0.
    EXPECT_EQ((first.health == 100) + (second.health == 100), 1) << "one form is healed";
}

TEST(Item_Pickup, EachKitCountsOnItsOwn) {
    Level level;
    make_kit(level, {0, 0, 0});
    make_kit(level, {20, 0, 0});
    // Starts midway, 10 from each kit, where a reach of 1 + 0.5 touches neither.
    GunFire& gun = level.form("Humanoid", {10, 0, 0});
    level.world.step();
    const int32_t picked = GameManager::healthKitPicked;
    for (float x : {0.0f, 20.0f}) {
        // Lowered again before each kit; after the first one the form is at 100 and a second
        // healing would not show.
        gun.health = 50;
        gun.transform().set_position({x, 0, 0});
        level.world.step(2);
        EXPECT_FLOAT_EQ(gun.health, 100);
    }
    EXPECT_EQ(GameManager::healthKitPicked, picked + 2);
}

TEST(Item_Pickup, AnEnemyOrAProjectileTouchingItLeavesIt) {
    // The kit goes by the Player tag. Zindle is the name of a form elsewhere in these tests, but
    // as a tag it does not count.
    for (const char* tag : {"Enemy", "Untagged", "Zindle"}) {
        SCOPED_TRACE(tag);
        Level level;
        Kit kit = make_kit(level, {0, 0, 0});
        const int32_t picked = GameManager::healthKitPicked;
        SceneObject& toucher = level.body("Toucher", tag, {0.5f, 0, 0});
        // The weapon is there on purpose: carrying one is not enough to take the kit, and its
        // health of 20 shows that nothing was healed.
        toucher.add_component<GunFire>().health = 20;
        level.world.step(3);
        EXPECT_EQ(GameManager::healthKitPicked, picked);
        EXPECT_TRUE(kit.look->active_self());
        EXPECT_NE(level.world.find("HealthKit/Pickup"), nullptr);
        EXPECT_FLOAT_EQ(toucher.get_component<GunFire>()->health, 20);
    }
}
