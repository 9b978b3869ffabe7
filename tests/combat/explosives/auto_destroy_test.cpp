/*
 * Flies enemy shots at walls and player forms and checks what one strike leaves behind: a spark
 * where the contact has a point, at most one loss of health, and no shot. A test launches a shot
 * through the fixture, or parks one at rest and hands it contact reports, then steps the world and
 * reads health and sparks back by object name. Targets come from a fixture loaded into a fresh
 * world for each test, so damage does not carry over. The last test takes its shots from the
 * object pool, where a spent one has to strike again like new.
 */
#include "combat/explosives/Auto_Destroy.h"

#include <gtest/gtest.h>

#include <string>

#include "combat/weapon/GunFire.h"
#include "engine/audio/audio.h"
#include "engine/core/object_pool.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/GameManager_1.h"
#include "gameplay/GameSounds.h"
#include "support/assets.h"
#include "support/world.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using testing_support::World;

// Enemy shots from the game's own template, flying at the targets of the fixture.
class EnemyShot : public testing::Test {
  protected:
    // The loader answers with an error text, empty on success. A fatal failure here makes gtest
    // skip the test body, which would otherwise look up targets that are not there.
    void SetUp() override { ASSERT_EQ(world.load_fixture("combat_enemy_shot"), ""); }

    // Load errors are reported with EXPECT because ASSERT needs a void function; the caller then
    // gets null.
    SceneObject* fire(const Vec3& from, const Vec3& velocity) {
        const auto templ = world.engine().load_prefab("ShotEnemy");
        EXPECT_TRUE(templ) << templ.message();
        if (!templ) return nullptr;
        SceneObject* shot = world.engine().instantiate(**templ, from, engine::kIdentity);
        shot->get_component<engine::Rigidbody>()->set_velocity(velocity);
        return shot;
    }
    // Looks the form up afresh and dereferences it unchecked, so the name must exist in the world
    // and carry a GunFire.
    float health(const std::string& form) { return world.find(form)->get_component<GunFire>()->health; }
    int sparks() { return world.count_named("ShotSpark"); }

    World world;
};

TEST_F(EnemyShot, IntoAWallSparksAlongTheNormalWithoutDamage) {
    // Held through a Ref because the shot is destroyed during the step: the handle then reads
    // false, where a raw pointer would dangle.
    engine::Ref<SceneObject> shot = fire({0, 0, 0}, {0, 0, 20});
    // At 20 units per second the shot could cover 10 units in this time, so it reaches the face
    // near z = 4.5 after about 0.23 s, and the spark is still alive when counted.
    world.step_seconds(0.5);
    EXPECT_FALSE(shot);
    ASSERT_EQ(sparks(), 1);
    SceneObject* spark = world.find("ShotSpark");
    const Vec3 up = spark->transform().up();
    EXPECT_NEAR(up.z, -1.0f, 1e-3f);  // the wall's face looks back at the shot
    EXPECT_NEAR(spark->transform().position().z, 4.5f, 0.05f);
    EXPECT_EQ(health("Robot"), 100.0f);
}

TEST_F(EnemyShot, IntoAFormTakesItsDamageOffTheFormsHealth) {
    engine::Ref<SceneObject> shot = fire({20, 0, 0}, {0, 0, 20});
    world.step_seconds(0.5);
    EXPECT_FALSE(shot);
    EXPECT_EQ(sparks(), 1);
    // One strike takes 10 off the initial 100.
    EXPECT_FLOAT_EQ(health("Robot"), 90.0f);
}

TEST_F(EnemyShot, AHitOnAFormSoundsWhereItStruckAndAWallHitDoesNot) {
    auto& board = world.add<GameSounds>("GameSounds");
    board.object().add_component<engine::AudioSource>();
    board.hit_player = testing_support::asset<engine::AudioClip>("sounds/hit_player.wav");
    ASSERT_TRUE(board.hit_player);
    GameManager_1::Sound_value = 1;
    // Counts over the whole recording, so the second check expects 1 in total: 0 from the wall
    // plus 1 from the form.
    const auto hits = [this] {
        int n = 0;
        for (const auto& e : engine::AudioRecorder::of(world.engine()).events())
            n += e.kind == engine::AudioEvent::Kind::one_shot && e.clip == "sounds/hit_player.wav";
        return n;
    };
    world.step();
    fire({0, 0, 0}, {0, 0, 20});
    world.step_seconds(0.5);
    EXPECT_EQ(hits(), 0) << "the wall";
    fire({20, 0, 0}, {0, 0, 20});
    world.step_seconds(0.5);
    EXPECT_EQ(hits(), 1) << "the form";
}

TEST_F(EnemyShot, IntoATaggedObjectWithoutAWeaponOnlySparks) {
    engine::Ref<SceneObject> shot = fire({60, 0, 0}, {0, 0, 20});
    world.step_seconds(0.5);
    EXPECT_FALSE(shot);
    EXPECT_EQ(sparks(), 1);
}

TEST_F(EnemyShot, IntoNothingIsGoneAfterItsLifetime) {
    engine::Ref<SceneObject> shot = fire({0, 0, 0}, {0, 0, -20});
    // The template's lifetime: long enough to reach a form at the edge of a unit's detection range.
    const float lifetime = shot->get_component<Auto_Destroy>()->Distroy_Time;
    // The product is a distance at 12 units per second: the lifetime has to exceed 22 / 12, about
    // 1.83 s.
    EXPECT_GT(lifetime * 12, 22) << "the slowest unit's shots die before reaching its range";
    // The removal is bracketed by 0.05 s on both sides, about three frames of 1/60 s, so frame
    // rounding cannot upset either check.
    world.step_seconds(lifetime - 0.05);
    EXPECT_TRUE(shot);
    world.step_seconds(0.1);
    EXPECT_FALSE(shot);
    EXPECT_EQ(sparks(), 0);
}

// Struck on the seam between two forms, the shot touches both in the same physics step.
TEST_F(EnemyShot, TwoContactsAtOnceDamageAndSparkOnce) {
    fire({40, 0, 0}, {0, 0, 20});
    world.step_seconds(0.5);
    EXPECT_EQ(sparks(), 1);
    // Which of the two is struck first is left open, so the sum is checked: 100 + 100 - 10. Two
    // counted contacts would give 180.
    EXPECT_FLOAT_EQ(health("Left") + health("Right"), 190.0f);
}

// However many contacts arrive before the removal, only the first one counts.
TEST_F(EnemyShot, RepeatedContactReportsInOneFrameCountOnce) {
    // Parked at rest, well short of the target's face at z = 4.5, so the contacts that matter are
    // the ones reported by hand below.
    SceneObject* shot = fire({20, 0, -20}, {0, 0, 0});
    world.step();
    auto* rule = shot->get_component<Auto_Destroy>();
    engine::Collision hit;
    hit.collider = world.find("Robot")->get_component<engine::BoxCollider>();
    hit.contacts.push_back({{20, 0, 4.5f}, {0, 0, -1}});
    engine::Collision wall;
    wall.collider = world.find("Wall")->get_component<engine::BoxCollider>();
    wall.contacts.push_back({{0, 0, 4.5f}, {0, 0, -1}});
    // The form comes first on purpose: the first contact decides, so a leading wall would leave
    // the health at 100. Four reports arrive with no step between them, before the removal can
    // take effect.
    for (const engine::Collision* c : {&hit, &hit, &wall, &hit}) rule->on_collision_enter(*c);
    world.step();
    EXPECT_EQ(sparks(), 1);
    EXPECT_FLOAT_EQ(health("Robot"), 90.0f);
}

TEST_F(EnemyShot, AContactWithoutPointsStillRemovesAndDamages) {
    SceneObject* shot = fire({20, 0, -20}, {0, 0, 0});
    engine::Ref<SceneObject> handle = shot;
    world.step();
    engine::Collision hit;
    hit.collider = world.find("Robot")->get_component<engine::BoxCollider>();
    // The contact list is left empty, so there is no point or normal to place a spark by; damage
    // and removal must not depend on one.
    shot->get_component<Auto_Destroy>()->on_collision_enter(hit);
    world.step();
    EXPECT_FALSE(handle);
    EXPECT_EQ(sparks(), 0);
    EXPECT_FLOAT_EQ(health("Robot"), 90.0f);
}

// The pool hands the spent shot and its spark out again: each use sparks once and damages once, with
// the template's damage as it is at the time.
TEST_F(EnemyShot, AReusedShotStrikesOnceMoreWithTheTemplatesCurrentDamage) {
    engine::ObjectPool& pool = engine::ObjectPool::of(world.engine());
    engine::Ref<SceneObject> templ = world.engine().load_prefab("ShotEnemy").value();
    ASSERT_TRUE(templ);
    const auto fire_pooled = [&] {
        SceneObject* shot = pool.instantiate(*templ, {20, 0, 0}, engine::kIdentity);
        shot->get_component<engine::Rigidbody>()->set_velocity({0, 0, 20});
        return shot;
    };
    SceneObject* first = fire_pooled();
    world.step_seconds(0.5);
    EXPECT_FLOAT_EQ(health("Robot"), 90.0f);
    EXPECT_EQ(sparks(), 1);
    // Long enough for the spark to run out as well, so that both objects are back in the pool
    // before the next shot asks for them.
    world.step_seconds(1);
    EXPECT_EQ(sparks(), 0) << "the spark is gone after its time";
    EXPECT_EQ(pool.spare_count(), 2u) << "the shot and the spark wait";

    // Changed on the template after the first copy was made. The reused copy must pick up the new
    // value: 90 - 25 = 65, where a stale one would give 80.
    templ->get_component<Auto_Destroy>()->Demag = 25;
    SceneObject* second = fire_pooled();
    // The same address shows that the pool handed out the old object instead of making a new one.
    EXPECT_EQ(second, first);
    world.step_seconds(0.5);
    EXPECT_FLOAT_EQ(health("Robot"), 65.0f) << "struck again, once, for the template's new damage";
    EXPECT_EQ(sparks(), 1);
    EXPECT_EQ(pool.reuse_count(), 2u) << "the shot and its spark";

    // Its lifetime restarts too: fired into nothing it goes after Distroy_Time, not at once.
    world.step_seconds(1);
    // Fired away from the targets, so that the lifetime alone can remove it. A timer left over
    // from an earlier use would end it before the first check.
    engine::Ref<SceneObject> third = pool.instantiate(*templ, {0, 0, 0}, engine::kIdentity);
    third->get_component<engine::Rigidbody>()->set_velocity({0, 0, -20});
    const float lifetime = templ->get_component<Auto_Destroy>()->Distroy_Time;
    world.step_seconds(lifetime - 0.05);
    EXPECT_TRUE(third);
    world.step_seconds(0.1);
    EXPECT_FALSE(third);
}

}  // namespace
