/*
 * Steps an enemy unit through a small engine world and checks how it detects, engages, patrols and
 * dies. The fixture builds the unit, its muzzles, its waypoints and a weapon-carrying form that
 * starts out of range. A typical test hands the form to the unit with check_index, moves it with
 * place_form, steps the world, and then reads the unit's flags, the shots in the scene and the
 * recorded sounds. The first step also runs the unit's start-up, so fields it needs are set before
 * that step. Kill counts live in GameManager statics shared by the whole process, which is why
 * they are cleared before each test.
 */
#include "combat/enemies/AI_Contoller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "combat/weapon/GunFire.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/GameManager.h"
#include "gameplay/GamePlayManager.h"
#include "platform/shatter/shatter_service.h"
#include "support/world.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vec3;
using testing_support::World;

// The clip carries a path and no audio data; the path is what sounds() matches on.
std::shared_ptr<engine::AudioClip> clip(const std::string& path) {
    auto c = std::make_shared<engine::AudioClip>();
    c->asset_path = path;
    return c;
}

// One enemy unit at the origin facing +Z, the robot form it aims at, and the shared shot sound.
class EnemyUnit : public testing::Test {
  protected:
    // Runs before each test body. The statics keep their values from one test to the next, so
    // without the reset a kill count would depend on which tests ran earlier.
    void SetUp() override {
        GameManager::EnemyDied = 0;
        GameManager::Total_Level_Enemy = 0;
        GameManager::killed_machine_rebort = GameManager::killed_normal_rebort =
            GameManager::killed_boss_rebort = 0;
        GameManager::killed_zindel = GameManager::killed_heli = 0;
        world.add<engine::AudioSource>("Shoot_Audio_Source");

        // Gravity is off so that a shot keeps its launch velocity, which the aiming test measures.
        // The name is what shots() counts.
        shot_template = world.prefab_text(
            "EnemyTestShot",
            R"({"name": "EnemyTestShot", "components": [{"type": "Rigidbody", "fields": {"use_gravity": false}}]})");
        // A fatal failure here makes gtest skip the test body, and it returns before shot_template
        // is dereferenced below.
        ASSERT_TRUE(shot_template);

        SceneObject& form = world.create("Robot");
        form.set_tag("Player");
        weapon = &form.add_component<GunFire>();
        form.transform().local_position = {0, 0, 30};  // out of range until a test moves it

        unit = &world.create("Enemy");
        unit->set_tag("Enemy");
        // The unit's Index picks a child of this object, so P0 is index 0 and P1 is index 1. The
        // parent stays at the origin, so the local positions are also world positions.
        SceneObject& points = world.create("WayPoints");
        world.create("P0", &points).transform().local_position = {0, 0, -40};
        world.create("P1", &points).transform().local_position = {40, 0, -40};

        ai = &unit->add_component<AI_Contoller>();
        ai->WayPoints = &points;
        ai->PlayerDetectionTreshold = 10;
        ai->destinationReachedTreshold = 1;
        ai->speed = 10;  // one volley every 1.25 s, flash lit for 0.25 s
        ai->Projectile = shot_template->get_component<engine::Rigidbody>();
        ai->GunShot_S = clip("sounds/enemy_shot.wav");
        ai->Explosion_Sound = clip("sounds/enemy_explosion.wav");
        ai->Pose1 = &add_muzzle("Pose1", {-0.5f, 1, 1});
        ai->Pose2 = &add_muzzle("Pose2", {0.5f, 1, 1});
    }

    // The muzzle is a child of the unit and turns with it. The flash has to be the muzzle's first
    // child, since flash_lit looks at child 0, and it starts inactive so that a lit flash proves a
    // volley.
    engine::Transform& add_muzzle(const std::string& name, const Vec3& at) {
        SceneObject& muzzle = world.create(name, unit);
        muzzle.transform().local_position = at;
        SceneObject& flash = world.create(name + "Flash", &muzzle);
        flash.set_active(false);
        return muzzle.transform();
    }

    // The form has no parent, so its local position is its world position.
    void place_form(const Vec3& p) { weapon->transform().local_position = p; }

    // Looks at the scene rather than at a counter in the unit, so tests that need the shots of one
    // period subtract an earlier reading.
    int shots() const { return world.count_named("EnemyTestShot"); }
    int sounds(const std::string& path) const {
        int n = 0;
        // Filters on one-shot events of the given path, so other kinds of audio event do not raise
        // the count.
        for (const auto& e : engine::AudioRecorder::of(world_engine()).events())
            if (e.kind == engine::AudioEvent::Kind::one_shot && e.clip == path) ++n;
        return n;
    }
    // Lets the const helpers reach the engine. The cast is sound because the fixture's world is
    // not itself a const object.
    engine::Engine& world_engine() const { return const_cast<World&>(world).engine(); }
    bool flash_lit(const Ref<engine::Transform>& muzzle) const {
        return muzzle->child(0)->object().active_self();
    }

    // Members are destroyed in reverse order, so shot_template lets go of its prefab before the
    // world goes away. The raw pointers below do not own their objects.
    World world;
    Ref<SceneObject> shot_template;
    GunFire* weapon = nullptr;
    SceneObject* unit = nullptr;
    AI_Contoller* ai = nullptr;
};

struct HealthCase {
    float health;
    bool dies;
};

class EnemyHealth : public EnemyUnit, public testing::WithParamInterface<HealthCase> {};

// Health is changed after a first step, so the unit has started up normally and the death comes
// from the second step alone.
TEST_P(EnemyHealth, DiesOnlyWhenHealthIsNotAboveZero) {
    ai->check_index(&weapon->object());
    ai->Explosion =
        world.engine().load_prefab_text("EnemyTestBlast", R"({"name": "EnemyTestBlast"})").value();
    world.step();
    ai->Health = GetParam().health;
    // The handle turns null once the unit is destroyed, whereas the raw unit pointer would dangle
    // and could not be tested.
    Ref<SceneObject> handle = unit;
    world.step();

    EXPECT_EQ(!handle, GetParam().dies);
    EXPECT_EQ(world.find("EnemyTestBlast") != nullptr, GetParam().dies);
    EXPECT_EQ(sounds("sounds/enemy_explosion.wav"), GetParam().dies ? 1 : 0);
}

// The NaN case fixes the form of the check: each comparison with NaN is false, so a test for
// health <= 0 would keep the unit alive, while "not above zero" kills it.
INSTANTIATE_TEST_SUITE_P(Values, EnemyHealth,
                         testing::Values(HealthCase{0.0f, true}, HealthCase{0.1f, false},
                                         HealthCase{-3.0f, true},
                                         HealthCase{std::numeric_limits<float>::quiet_NaN(), true}));

TEST_F(EnemyUnit, DeathShattersTheUnitWhereItStood) {
    // The spot is about 7.6 units from the origin, so fragments created at the origin would fail
    // the 2 unit limit below.
    unit->transform().local_position = {7, 0, -3};
    world.step();
    ai->Health = 0;
    world.step();
    int fragments = 0;
    world.engine().visit_objects([&](SceneObject& o) {
        if (o.get_component<platform::ShatterFragment>()) {
            ++fragments;
            EXPECT_LT(engine::distance(o.transform().position(), {7, 0, -3}), 2.0f);
        }
        return true;
    });
    EXPECT_GT(fragments, 0);
}

TEST_F(EnemyUnit, DeathTellsTheFormsWeaponToRebuildItsTargets) {
    ai->check_index(&weapon->object());
    world.step();
    // Without this the final check could pass on a list that had been empty all along.
    ASSERT_EQ(weapon->Enemies.size(), 1u);
    ai->Health = 0;
    world.step();
    EXPECT_TRUE(weapon->Enemies.empty());
}

// Pairs a kind with the address of the static counter that its death should raise.
struct KindCase {
    AI_Contoller::AssigningEnemy kind;
    const int32_t* counter;
};

class EnemyKill : public EnemyUnit, public testing::WithParamInterface<KindCase> {};

TEST_P(EnemyKill, CountsAsAKillOfItsKindOnce) {
    ai->AssignEnemy = GetParam().kind;
    ai->check_index(&weapon->object());
    world.step();
    ai->Health = 0;
    // The extra frames would expose a death counted once per frame instead of once.
    world.step(5);
    const int32_t* all[] = {&GameManager::killed_machine_rebort, &GameManager::killed_normal_rebort,
                            &GameManager::killed_boss_rebort, &GameManager::killed_zindel,
                            &GameManager::killed_heli};
    // Compares addresses, so the matching counter must read 1 and the other four must stay at 0.
    for (const int32_t* c : all) EXPECT_EQ(*c, c == GetParam().counter ? 1 : 0);
    EXPECT_EQ(GameManager::EnemyDied, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EnemyKill,
    testing::Values(KindCase{AI_Contoller::AssigningEnemy::machine_rebort,
                             &GameManager::killed_machine_rebort},
                    KindCase{AI_Contoller::AssigningEnemy::normal_rebort, &GameManager::killed_normal_rebort},
                    KindCase{AI_Contoller::AssigningEnemy::boss_rebort, &GameManager::killed_boss_rebort},
                    KindCase{AI_Contoller::AssigningEnemy::zindel, &GameManager::killed_zindel},
                    KindCase{AI_Contoller::AssigningEnemy::heli, &GameManager::killed_heli}));

// The level needs two kills. Only a check run after the second death, with both counted, can see the
// quota met; the read-out shows both.
TEST_F(EnemyUnit, TwoDeathsInOneFrameCountTwiceAndCheckTheLevelEachTime) {
    auto& gm = world.add<GamePlayManager>("GameController");
    auto& read_out = world.add<engine::Text>("KilledNormal");
    gm.killed_normal_rebort = &read_out;
    ai->AssignEnemy = AI_Contoller::AssigningEnemy::normal_rebort;
    // The second unit gets no muzzles, waypoints or form, since it is here just to die in the same
    // frame.
    AI_Contoller& second = world.create("Enemy 2").add_component<AI_Contoller>();
    second.object().set_tag("Enemy");
    second.AssignEnemy = AI_Contoller::AssigningEnemy::normal_rebort;
    world.step();
    ASSERT_EQ(GamePlayManager::GM.get(), &gm);
    GameManager::Total_Level_Enemy = 2;

    ai->Health = 0;
    second.Health = 0;
    world.step();
    EXPECT_EQ(GameManager::EnemyDied, 2);
    EXPECT_EQ(GameManager::killed_normal_rebort, 2);
    EXPECT_EQ(read_out.text, "2");
    // The level's end is scheduled as a delayed call, so the test looks for the pending call and
    // not for its effect.
    EXPECT_TRUE(gm.is_invoking("call_level_complete"));
}

TEST_F(EnemyUnit, OneDeathOfTwoNeededLeavesTheLevelRunning) {
    auto& gm = world.add<GamePlayManager>("GameController");
    world.step();
    GameManager::Total_Level_Enemy = 2;
    ai->Health = 0;
    world.step();
    EXPECT_EQ(GameManager::EnemyDied, 1);
    // One kill against a total of 2 must not schedule the call.
    EXPECT_FALSE(gm.is_invoking("call_level_complete"));
}

// The threshold is 10 and the form sits exactly 10 units away: the unit keeps what it was doing.
TEST_F(EnemyUnit, ExactlyAtTheThresholdKeepsTheState) {
    ai->check_index(&weapon->object());
    for (bool was_detected : {false, true}) {
        SCOPED_TRACE(was_detected ? "engaging" : "patrolling");
        // Moves the form clearly to one side first, 5 or 15 units against a threshold of 10, to
        // put the unit in a known state. Standing at exactly 10 must then neither engage nor
        // release it.
        place_form(was_detected ? Vec3{0, 0, 5} : Vec3{0, 0, 15});
        world.step();
        ASSERT_EQ(ai->isPlayerDetect, was_detected);
        place_form({0, 0, 10});
        world.step(30);
        EXPECT_FLOAT_EQ(ai->distance, 10.0f);
        EXPECT_EQ(ai->isPlayerDetect, was_detected);
        EXPECT_EQ(ai->isFiring, was_detected);
    }
}

TEST_F(EnemyUnit, LeavingAndReenteringWithinACycleKeepsOneFiringLoop) {
    // With one muzzle a volley is one shot, so the shot count equals the number of volleys.
    ai->Pose2 = nullptr;
    ai->check_index(&weapon->object());
    place_form({0, 0, 5});
    world.step();
    ASSERT_EQ(shots(), 1);
    place_form({0, 0, 20});
    // A short absence, well inside the 1.25 s cycle, so a loop that was not ended on leaving would
    // still be waiting to fire when the form comes back.
    world.step(12);
    EXPECT_FALSE(ai->isFiring);
    place_form({0, 0, 5});
    world.step();
    const int at_reentry = shots();
    EXPECT_EQ(at_reentry, 2);  // a fresh loop fires at once

    // The window closes before the fourth volley, which is due at +5.0 s.
    world.step_seconds(4.9);  // volleys at +1.25, +2.5 and +3.75 s; a second loop would double them
    EXPECT_EQ(shots() - at_reentry, 3);
}

TEST_F(EnemyUnit, LeavingRangeWhileTheFlashIsLitPutsItOut) {
    ai->check_index(&weapon->object());
    place_form({0, 0, 5});
    world.step();
    ASSERT_TRUE(flash_lit(ai->Pose1));
    ASSERT_TRUE(flash_lit(ai->Pose2));
    // The form leaves one step after the volley, before the 0.25 s flash time is over, so the
    // flash must be put out by the release and not by the loop's own timing.
    place_form({0, 0, 20});
    world.step();
    EXPECT_FALSE(flash_lit(ai->Pose1));
    EXPECT_FALSE(flash_lit(ai->Pose2));
}

// The engine ends a hidden unit's loop; shown again with the form still in range, it fires again.
TEST_F(EnemyUnit, AUnitHiddenAndShownAgainResumesFiring) {
    ai->Pose2 = nullptr;
    ai->check_index(&weapon->object());
    place_form({0, 0, 5});
    world.step();
    unit->set_active(false);
    // Longer than the 1.25 s cycle, so a loop that had survived the hiding would have fired a
    // second shot by now.
    world.step_seconds(2);
    ASSERT_EQ(shots(), 1);
    unit->set_active(true);
    world.step();
    EXPECT_TRUE(ai->isFiring);
    EXPECT_EQ(shots(), 2);
    // Passes one 1.25 s cycle and not two, so exactly one more shot is due.
    world.step_seconds(1.3);
    EXPECT_EQ(shots(), 3);
}

// From the muzzle straight at the form's middle (its collider, else a point a little above its feet), at
// the unit's speed: along the unit's facing the shot would pass as high above the form as the muzzle sits.
TEST_F(EnemyUnit, ShotsFlyFromTheMuzzleAtTheMiddleOfTheFormAtItsSpeed) {
    ai->Pose2 = nullptr;
    // Turned to +X, the muzzle's local (-0.5, 1, 1) lies at world (1, 1, 0.5). Engaging does not
    // turn the unit any further, so the muzzle read after the step is where the shot was made.
    unit->transform().set_euler_angles({0, 90, 0});  // already facing +X, where the form will be
    ai->check_index(&weapon->object());
    place_form({6, 0, 0});
    world.step();
    const auto fired = world.named("EnemyTestShot");
    ASSERT_FALSE(fired.empty());
    SceneObject* shot = fired.front();
    const Vec3 muzzle = ai->Pose1->position();
    // The form has no collider, so the aim point is one unit above its feet, (6, 1, 0). From the
    // muzzle that gives (5, 0, -0.5), slightly off the unit's facing, which tells an aimed shot
    // from one fired straight ahead.
    const Vec3 want = glm::normalize(Vec3{6, 1, 0} - muzzle);
    const Vec3 v = shot->get_component<engine::Rigidbody>()->velocity;
    EXPECT_NEAR(glm::length(v), 10.0f, 1e-3f);
    EXPECT_NEAR(glm::dot(glm::normalize(v), want), 1.0f, 1e-4f);
    // The unit has no body of its own here, so the shot starts at the muzzle itself.
    EXPECT_NEAR(glm::length(shot->transform().position() - muzzle), 0.0f, 1e-4f);
}

// A shot made inside its own unit's body would strike it at once: it starts clear of the body.
TEST_F(EnemyUnit, AShotStartsClearOfItsOwnUnit) {
    auto& body = unit->add_component<engine::BoxCollider>();
    // With its centre at z 0 the box reaches from -1 to 1, and the muzzle at z 1 lies right on its
    // front face. A shot left at the muzzle would therefore fail the strict check below.
    body.size = {2, 2, 2};
    body.center = {0, 1, 0};
    ai->Pose2 = nullptr;
    ai->check_index(&weapon->object());
    place_form({0, 0, 6});
    world.step();
    const auto fired = world.named("EnemyTestShot");
    ASSERT_FALSE(fired.empty());
    SceneObject* shot = fired.front();
    EXPECT_GT(shot->transform().position().z, 1.0f) << "inside the unit's box";
}

// Expected results for one volley. Each muzzle that is set adds a shot, but the sound goes with
// Pose1, so Pose2 alone fires silently and both together play it once.
struct MuzzleCase {
    const char* what;
    bool pose1, pose2;
    int shots_per_volley;
    int sounds_per_volley;
};

class EnemyMuzzles : public EnemyUnit, public testing::WithParamInterface<MuzzleCase> {};

TEST_P(EnemyMuzzles, FireFromTheMuzzlesThatAreSet) {
    const MuzzleCase& c = GetParam();
    if (!c.pose1) ai->Pose1 = nullptr;
    if (!c.pose2) ai->Pose2 = nullptr;
    ai->check_index(&weapon->object());
    place_form({0, 0, 5});
    world.step();
    EXPECT_EQ(shots(), c.shots_per_volley);
    EXPECT_EQ(sounds("sounds/enemy_shot.wav"), c.sounds_per_volley);
    if (c.pose2) {
        EXPECT_TRUE(flash_lit(ai->Pose2));
    }

    world.step_seconds(0.3);  // past the 0.25 s flash
    if (c.pose2) {
        EXPECT_FALSE(flash_lit(ai->Pose2));
    }
    // Brings the total to about 1.3 s, past the second volley at 1.25 s and well short of a third
    // at 2.5 s.
    world.step_seconds(1.0);  // second volley at 1.25 s
    EXPECT_EQ(shots(), 2 * c.shots_per_volley);
    EXPECT_EQ(sounds("sounds/enemy_shot.wav"), 2 * c.sounds_per_volley);
    EXPECT_TRUE(ai->isFiring);
}

// The cases are named by index because gtest allows no spaces in test names, and the labels
// contain them.
INSTANTIATE_TEST_SUITE_P(Variants, EnemyMuzzles,
                         testing::Values(MuzzleCase{"both", true, true, 2, 1},
                                         MuzzleCase{"Pose2 only", false, true, 1, 0},
                                         MuzzleCase{"Pose1 only", true, false, 1, 1},
                                         MuzzleCase{"none", false, false, 0, 0}),
                         [](const auto& info) { return std::to_string(info.index); });

// A unit without muzzles still runs its loop: a muzzle fitted later fires on the next cycle without the
// unit having to notice the form again.
TEST_F(EnemyUnit, WithoutMuzzlesTheLoopKeepsRunning) {
    // Keeps hold of the muzzle while the unit's own field is cleared, so it can be fitted again
    // later.
    engine::Ref<engine::Transform> pose1 = ai->Pose1;
    ai->Pose1 = nullptr;
    ai->Pose2 = nullptr;
    ai->check_index(&weapon->object());
    place_form({0, 0, 5});
    world.step();
    // Stops in the middle of the first cycle, so the muzzle is fitted while the loop is waiting.
    world.step_seconds(0.5);
    ASSERT_EQ(shots(), 0);
    ai->Pose1 = pose1;
    world.step_seconds(1.0);  // the cycle that began at 0 ends at 1.25 s
    EXPECT_EQ(shots(), 1);
}

// driven is true for the kinds whose animator the unit may change.
struct WalkCase {
    AI_Contoller::AssigningEnemy kind;
    bool driven;
};

class EnemyWalk : public EnemyUnit, public testing::WithParamInterface<WalkCase> {};

TEST_P(EnemyWalk, OnlyWalkingRobotsHaveTheirAnimatorTouched) {
    ai->AssignEnemy = GetParam().kind;
    auto& animator = unit->add_component<engine::Animator>();
    // A marker value: the unit writes 1.0 or 0.1, so 0.5 afterwards shows that the animator was
    // left alone.
    animator.speed = 0.5f;
    world.step();  // start-up asks for the walk
    EXPECT_EQ(animator.speed, GetParam().driven ? 1.0f : 0.5f);

    // Clears what start-up may have set, so that a trigger found below comes from stop_enemy.
    // Stopping slows the animation to 0.1 instead of halting it, and Set_AnimTrigger brings it
    // back to 1.0.
    animator.reset_trigger("Walking");
    animator.speed = 0.5f;
    ai->stop_enemy();
    EXPECT_EQ(animator.speed, GetParam().driven ? 0.1f : 0.5f);
    EXPECT_EQ(animator.is_trigger_set("Walking"), GetParam().driven);
    ai->Set_AnimTrigger();
    EXPECT_EQ(animator.speed, GetParam().driven ? 1.0f : 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EnemyWalk,
                         testing::Values(WalkCase{AI_Contoller::AssigningEnemy::machine_rebort, false},
                                         WalkCase{AI_Contoller::AssigningEnemy::normal_rebort, true},
                                         WalkCase{AI_Contoller::AssigningEnemy::boss_rebort, true},
                                         WalkCase{AI_Contoller::AssigningEnemy::zindel, false},
                                         WalkCase{AI_Contoller::AssigningEnemy::heli, false}));

TEST_F(EnemyUnit, WithoutAFormItNeitherDetectsNorFiresUntilGivenOne) {
    // Two units away is well inside the threshold of 10, so being near is not enough: the unit
    // needs a form in Player before it reacts.
    place_form({0, 0, 2});
    world.step(90);
    EXPECT_FALSE(ai->isPlayerDetect);
    EXPECT_FALSE(ai->isFiring);
    EXPECT_EQ(shots(), 0);

    ai->check_index(&weapon->object());
    world.step();
    EXPECT_TRUE(ai->isPlayerDetect);
    // Both muzzles are set, so the first volley is two shots.
    EXPECT_EQ(shots(), 2);
}

// No check_index call here, so there is no weapon to notify, and the missing form must not cut
// short the kill count, the blast, the sound or the removal.
TEST_F(EnemyUnit, DyingWithoutAFormCompletesTheRestOfTheSequence) {
    ai->Explosion =
        world.engine().load_prefab_text("EnemyTestBlast", R"({"name": "EnemyTestBlast"})").value();
    world.step();
    ai->Health = 0;
    world.step();
    EXPECT_EQ(world.find("Enemy"), nullptr);
    EXPECT_EQ(GameManager::EnemyDied, 1);
    EXPECT_NE(world.find("EnemyTestBlast"), nullptr);
    EXPECT_EQ(sounds("sounds/enemy_explosion.wav"), 1);
}

TEST_F(EnemyUnit, LosingItsFormStopsTheEngagement) {
    ai->check_index(&weapon->object());
    place_form({0, 0, 5});
    world.step();
    ASSERT_TRUE(ai->isFiring);
    world.engine().destroy(weapon->object());
    world.step(2);
    EXPECT_FALSE(ai->isPlayerDetect);
    EXPECT_FALSE(ai->isFiring);
    // Shots already in the scene stay in the count, so the later reading is compared with this
    // one. Three seconds would cover two more volleys if the loop were still running.
    const int before = shots();
    world.step_seconds(3);
    EXPECT_EQ(shots(), before);
}

TEST_F(EnemyUnit, CheckIndexTakesOnlyAFormWithAWeapon) {
    SceneObject& bare = world.create("Bare");
    // An object without a GunFire is refused, and so is null; Player stays empty after both.
    ai->check_index(&bare);
    EXPECT_FALSE(ai->Player);
    ai->check_index(nullptr);
    EXPECT_FALSE(ai->Player);
    ai->check_index(&weapon->object());
    EXPECT_EQ(ai->Player.get(), &weapon->object());
}

TEST_F(EnemyUnit, CheckPlayerFindsTheActiveWeaponExceptForShooters) {
    // The form made in SetUp also has a weapon, so hiding it leaves the car as the one active
    // candidate.
    weapon->object().set_active(false);
    SceneObject& car = world.create("Car");
    car.add_component<GunFire>();
    for (auto [mode, expect_car] : {std::pair{AI_Contoller::PlayerCheck::Car_Robot, true},
                                    std::pair{AI_Contoller::PlayerCheck::Drone, true},
                                    std::pair{AI_Contoller::PlayerCheck::shooter, false}}) {
        // Cleared each round, since a car found in an earlier mode would otherwise still be there
        // when shooter expects nothing.
        ai->Player = nullptr;
        ai->CheckPlayer = mode;
        ai->Check_Player();
        EXPECT_EQ(ai->Player.get(), expect_car ? &car : nullptr) << static_cast<int>(mode);
    }
}

TEST_F(EnemyUnit, EngagedUnitFacesTheForm) {
    ai->check_index(&weapon->object());
    // A 3-4-5 triangle: the form is 5 units away, in range, and the direction to it is (3/5, 4/5,
    // 0). The unit must pitch up as well as turn.
    place_form({3, 4, 0});
    world.step();
    const Vec3 f = ai->transform().forward();
    EXPECT_NEAR(f.x, 0.6f, 1e-4f);
    EXPECT_NEAR(f.y, 0.8f, 1e-4f);
    EXPECT_NEAR(f.z, 0.0f, 1e-4f);
}

TEST_F(EnemyUnit, PatrolStartsTowardTheFirstPointAndDrawsANewOneOnArrival) {
    auto& agent = unit->add_component<engine::NavAgent>();
    agent.speed = 0;  // the test moves the unit itself
    world.step();
    ASSERT_TRUE(agent.has_destination());
    EXPECT_EQ(agent.destination(), Vec3(0, 0, -40));

    // Just outside the reach threshold nothing changes; inside it a point is drawn.
    unit->transform().local_position = {0, 0, -38.9f};
    // The unit stands 1.1 units from P0, just over the reach threshold of 1.
    world.step();
    EXPECT_EQ(agent.destination(), Vec3(0, 0, -40));

    bool seen[2] = {false, false};
    for (int i = 0; i < 40; ++i) {
        // Puts the unit half a unit from its current waypoint, within reach, so the next step
        // draws again. The draw may repeat the same point, hence 40 rounds to see both.
        const Vec3 at = ai->WayPoints->transform().child(static_cast<size_t>(ai->Index))->position();
        unit->transform().local_position = at + Vec3{0.5f, 0, 0};
        world.step();
        ASSERT_GE(ai->Index, 0);
        ASSERT_LT(ai->Index, 2);
        seen[ai->Index] = true;
        EXPECT_EQ(agent.destination(),
                  ai->WayPoints->transform().child(static_cast<size_t>(ai->Index))->position());
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(EnemyUnit, EngagingStopsTheAgentAndLeavingReleasesItToTheSameDestination) {
    auto& agent = unit->add_component<engine::NavAgent>();
    agent.speed = 0;
    ai->check_index(&weapon->object());
    world.step();
    // Taken before the form comes near, to show that engaging pauses the agent without replacing
    // its destination.
    const Vec3 goal = agent.destination();
    place_form({0, 0, 5});
    world.step();
    EXPECT_TRUE(agent.is_stopped);
    EXPECT_EQ(agent.destination(), goal);
    place_form({0, 0, 25});
    world.step();
    EXPECT_FALSE(agent.is_stopped);
    EXPECT_EQ(agent.destination(), goal);
}

TEST_F(EnemyUnit, HealthBarFollowsHealth) {
    auto& bar = world.add<engine::Image>("Bar");
    ai->EnergyBar = &bar;
    // The bar takes a fraction of 100, so 35 health gives 0.35.
    ai->Health = 35;
    world.step();
    EXPECT_FLOAT_EQ(bar.fill_amount, 0.35f);
}

}  // namespace
