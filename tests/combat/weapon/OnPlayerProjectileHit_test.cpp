// A strike of the player's shot or missile costs the struck enemy the strike's damage once, however
// long it flew; a traffic car blows up; a shot that reaches its aim point only logs.
#include "combat/weapon/OnPlayerProjectileHit.h"

#include <gtest/gtest.h>

#include "combat/explosives/car_destroy.h"
#include "engine/audio/audio.h"
#include "engine/core/object_pool.h"
#include "engine/physics/box_collider.h"
#include "gameplay/GameManager_1.h"
#include "gameplay/GameSounds.h"
#include "support/assets.h"
#include "weapon_world.h"

using namespace engine;
using platform::ProjectileEffect;
using weapon_test::Armory;

namespace {

// Fires the player's shot and missile prefabs through GunFire at enemies, a car, a wall and a bare
// aim point, then reads the outcome from health, surviving copies, the log and the recorded
// sounds. The tests place their targets, step the world once so the gun can aim, fire, and step on
// for long enough that the flight ends. Damage, aim and strike behaviour are set on the shared
// template, and a fired copy takes them from there.
struct Range : Armory {
    Transform* muzzle1 = nullptr;
    Range() {
        // Armory's constructor has already run and given the gun templates of speed 0, which would
        // never reach a target. Both the members and the gun's own references are therefore
        // replaced with the prefabs that fly.
        shot = world.engine().load_prefab("PlayerShot").value();
        missile = world.engine().load_prefab("PlayerMissile").value();
        gun->Projectile = shot;
        gun->Mesile = missile;
        muzzle1 = muzzle("Muzzle 1");
        gun->pos1 = Ref<Transform>(muzzle1);
        gun->Mesile_Pos1 = Ref<Transform>(muzzle1);
    }

    // The collider is added here because Armory::enemy gives its robot none. With radius 0.5 the
    // near face lies at z - 0.5, which matters when working out the step of a strike.
    AI_Contoller& target_enemy(const std::string& name, float z) {
        AI_Contoller& e = enemy(name, {0, 0, z});
        e.object().add_component<SphereCollider>().radius = 0.5f;
        return e;
    }

    // One volley from the first muzzle; returns the copy it made.
    ProjectileEffect* fire_once() {
        gun->Pointer_Down();
        gun->Pointer_Up();
        // With several live copies the last one visited is returned, so the result is only clear
        // while one shot is in the air. Without a copy it is null.
        ProjectileEffect* made = nullptr;
        for (auto* e : world.engine().find_objects_of_type<ProjectileEffect>())
            if (e->name() == "PlayerShot") made = e;
        return made;
    }
};

}  // namespace

TEST(OnPlayerProjectileHit, AStrikeDoesItsDamageOnceWhereverItHappensInTheFlight) {
    // The enemy's near face is 0.5 closer than its centre. At 1.5 it is at 1.0, within the first
    // look of 1.6, so step 1 strikes. At 17.7 it is at 17.2: after 19 steps the shot is at 15.2
    // and sees to 16.8, after 20 it is at 16.0 and sees to 17.6, so step 21 strikes.
    struct Case {
        float distance;
        int strike_step;  // the flying step the strike is detected in; 0: not pinned
    };
    // The shot flies 0.8 units a step and looks 1.6 ahead.
    for (const Case& c : {Case{1.5f, 1}, Case{17.7f, 21}, Case{45.0f, 0}}) {
        SCOPED_TRACE(c.distance);
        Range r;
        AI_Contoller& enemy = r.target_enemy("Enemy", c.distance);
        r.world.step();
        // The gun writes its aim on the template, not on a copy, so this must hold before firing
        // or the copy would fly elsewhere.
        ASSERT_EQ(Armory::aim_of(r.shot), &enemy.object());

        ProjectileEffect* copy = r.fire_once();
        ASSERT_NE(copy, nullptr);
        // Stays at -1 if the listener never runs, which the check for more than 0 then catches.
        // The listener has to be added before the world steps, as the strike happens during those
        // steps.
        int struck_at = -1;
        copy->add_collision_listener([&](ProjectileEffect& e, const auto&) { struck_at = e.flown_steps(); });
        r.world.step_seconds(2);
        ASSERT_GT(struck_at, 0);
        if (c.strike_step) {
            EXPECT_EQ(struck_at, c.strike_step);
        }
        EXPECT_FLOAT_EQ(enemy.Health, 100 - 18);
        EXPECT_EQ(r.copies("PlayerShot"), 0) << "spent on the strike";
    }
}

TEST(OnPlayerProjectileHit, AStrikeOnAnEnemyClanksOnceWhereItStruck) {
    Range r;
    auto& board = r.world.add<GameSounds>("GameSounds");
    board.object().add_component<AudioSource>();
    board.hit_enemy = testing_support::asset<AudioClip>("sounds/hit_enemy.wav");
    // A clip that failed to load would leave the count at zero and look like a missing strike
    // sound.
    ASSERT_TRUE(board.hit_enemy);
    // These are static and outlive the test's world, so they are set here instead of being left to
    // whatever ran before.
    GameManager_1::Sound_value = 1;
    GameManager_1::is_player_sound = true;
    r.target_enemy("Enemy", 10);
    r.world.step();
    ASSERT_NE(r.fire_once(), nullptr);
    r.world.step_seconds(2);
    int clanks = 0;
    for (const auto& e : AudioRecorder::of(r.world.engine()).events())
        clanks += e.kind == AudioEvent::Kind::one_shot && e.clip == "sounds/hit_enemy.wav";
    EXPECT_EQ(clanks, 1);
}

TEST(OnPlayerProjectileHit, AMissileStrikeIsWorthMoreThanAShot) {
    Range r;
    AI_Contoller& enemy = r.target_enemy("Enemy", 10);  // between the launcher and the aim point
    // The missile's aim is written by hand. The enemy at 10 stands on the line to the aim point at
    // 1000 and is struck on the way.
    r.missile->get_component<ProjectileEffect>()->target = Ref<SceneObject>(r.aim_point);
    r.world.step();
    r.gun->Mesile_Pointer_Down();
    r.world.step_seconds(2);
    EXPECT_FLOAT_EQ(enemy.Health, 100 - 60);
    const float shot_damage = r.shot->get_component<ProjectileEffect>()->damage;
    const float missile_damage = r.missile->get_component<ProjectileEffect>()->damage;
    EXPECT_FLOAT_EQ(shot_damage, 18);
    EXPECT_GT(missile_damage, 3 * shot_damage) << "a missile beats a whole volley";
}

TEST(OnPlayerProjectileHit, EveryStrikeOfAReusedEffectCountsOnce) {
    Range r;
    // With these two flags a strike leaves the copy in the world but inactive, so the same object
    // can be sent off a second time.
    r.shot->get_component<ProjectileEffect>()->destroy_on_strike = false;
    r.shot->get_component<ProjectileEffect>()->deactivate_on_strike = true;
    AI_Contoller& enemy = r.target_enemy("Enemy", 8);
    r.world.step();
    ProjectileEffect* copy = r.fire_once();
    ASSERT_NE(copy, nullptr);
    r.world.step_seconds(1);
    ASSERT_FALSE(copy->object().active_self());
    EXPECT_FLOAT_EQ(enemy.Health, 82);

    // The copy is moved back before it is activated, so that its second flight starts in front of
    // the enemy and not where the first one ended. Health then goes from 82 to 64, one more strike
    // of 18.
    copy->transform().set_position({0, 0, 0});
    copy->object().set_active(true);
    r.world.step_seconds(1);
    EXPECT_FLOAT_EQ(enemy.Health, 64);
}

// Spent shots come back from the pool: each strike still counts once (no doubled hit rule), with the
// template's damage and aim as they are when the copy is fired.
TEST(OnPlayerProjectileHit, AReusedShotStrikesOnceWithTheTemplateAsItIsNow) {
    Range r;
    ObjectPool& pool = ObjectPool::of(r.world.engine());
    AI_Contoller& near_one = r.target_enemy("Near", 8);
    r.world.step();
    ProjectileEffect* first = r.fire_once();
    ASSERT_NE(first, nullptr);
    r.world.step_seconds(1);
    EXPECT_FLOAT_EQ(near_one.Health, 100 - 18);

    ProjectileEffect* second = r.fire_once();
    EXPECT_EQ(second, first) << "the spent copy, handed out again";
    EXPECT_EQ(second->on_collision.size(), 1u) << "one hit rule, not two";
    r.world.step_seconds(1);
    EXPECT_FLOAT_EQ(near_one.Health, 100 - 2 * 18);

    // An upgrade and a new aim on the template after it was pooled.
    AI_Contoller& far_one = r.target_enemy("Far", -12);
    r.shot->get_component<ProjectileEffect>()->damage = 30;
    // The world is not stepped between this line and the shot, so the gun gets no update in which
    // to aim anew. "Far" lies behind the muzzle at -12 and "Near" ahead at 8, so a shot still
    // using the old aim would show in the wrong health.
    r.shot->get_component<ProjectileEffect>()->target = Ref<SceneObject>(&far_one.object());
    ProjectileEffect* third = r.fire_once();
    EXPECT_EQ(third, first);
    EXPECT_EQ(third->target.get(), &far_one.object());
    r.world.step_seconds(2);
    EXPECT_FLOAT_EQ(far_one.Health, 100 - 30);
    EXPECT_FLOAT_EQ(near_one.Health, 100 - 2 * 18);
    EXPECT_GE(pool.reuse_count(), 2u);
}

TEST(OnPlayerProjectileHit, AStruckCarBlowsUpOnce) {
    Range r;
    SceneObject& car = r.world.create("Car");
    car.set_tag("car");
    car.transform().set_position({0, 0, 12});
    car.add_component<BoxCollider>().size = {2, 2, 2};
    // The boom is an empty named object, so one explosion is exactly one copy to count.
    car.add_component<car_destroy>().destoy_particles =
        r.world.engine().load_prefab_text("CarBoom", R"({"name": "CarBoom"})").value();
    r.world.step();
    // The car is not aimed at. It is struck because its near face, at z 11, lies on the way to the
    // aim point.
    ASSERT_EQ(Armory::aim_of(r.shot), r.aim_point);
    r.fire_once();
    r.world.step_seconds(2);
    EXPECT_EQ(r.copies("CarBoom"), 1);
    EXPECT_EQ(r.world.find("Car"), nullptr);
}

TEST(OnPlayerProjectileHit, AShotThatReachesItsAimPointOnlyLogs) {
    Range r;
    r.aim_point->transform().set_position({0, 0, 6});
    r.world.step();
    // Cleared after the aiming step, so that the count covers this flight alone.
    r.world.log().clear();
    r.fire_once();
    r.world.step_seconds(1);
    EXPECT_EQ(r.world.log().count("Projectile flew 'moveDistance'"), 1u);
    EXPECT_EQ(r.copies("PlayerShot"), 0);
}

TEST(OnPlayerProjectileHit, AWallOrAnUnlistedEnemyBodyTakesTheShotHarmlessly) {
    Range r;
    SceneObject& wall = r.world.create("Wall");
    wall.transform().set_position({0, 0, 5});
    wall.add_component<BoxCollider>().size = {4, 4, 0.5f};
    SceneObject& husk = r.world.create("Husk");  // tagged, but no enemy controller on it
    husk.set_tag("Enemy");
    husk.transform().set_position({3, 0, 3});
    husk.add_component<SphereCollider>();
    AI_Contoller& behind = r.target_enemy("Behind", 9);
    r.world.step();
    r.world.log().clear();
    r.fire_once();
    r.world.step_seconds(1);
    EXPECT_FLOAT_EQ(behind.Health, 100);
    // This message belongs to a flight that reached its aim, so its absence shows that the wall
    // ended this one.
    EXPECT_FALSE(r.world.log().contains("Projectile flew"));

    // Straight at the husk.
    r.gun->EnemyDistance = 0;
    // The husk at (3, 0, 3) is reached diagonally, ahead of the wall's front face at z 4.75. It
    // has no controller and so no health to lower, yet it must still use up the shot.
    r.shot->get_component<ProjectileEffect>()->target = Ref<SceneObject>(&husk);
    r.fire_once();
    r.world.step_seconds(1);
    EXPECT_EQ(r.copies("PlayerShot"), 0);
    EXPECT_FLOAT_EQ(behind.Health, 100);
}
