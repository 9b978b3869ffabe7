// Level state and set-up: the waiting screen, the saved level, health kits, the counters of a new
// attempt, the start forms and the registration in GM.
#include <set>
#include <tuple>

#include "gameplay/GameManager.h"
#include "gameplay_scene.h"

using Form = GamePlayManager::first_start_player;
using engine::Vec3;

// With no level saved, set-up falls back to level 0 without a word in the log, which tells this
// case apart from a saved number that has no entry. The quota is the sum named in the objective
// text: 5 machine robots + 1 normal robot = 6.
TEST_F(GameplayScene, NoSavedLevelWaitsOnLevelZero) {
    ASSERT_NO_FATAL_FAILURE(load());
    EXPECT_EQ(gm->Level_Number, 0);
    EXPECT_EQ(text("Canvas/ObjectivePanel/Objective"), "Destroy 5 machine robots and 1 normal robot");
    EXPECT_EQ(GameManager::Total_Level_Enemy, 6);
    EXPECT_FALSE(world.log().contains("has no entry"));

    EXPECT_TRUE(active("Canvas/ObjectivePanel"));
    EXPECT_TRUE(active("Canvas/PlayBtn"));
    EXPECT_TRUE(active("UICamera"));
    EXPECT_FALSE(active("Canvas/PauseBtn"));
    EXPECT_FALSE(active("Canvas/ObjectBtn"));
    EXPECT_FALSE(active("Canvas/Cons"));
    EXPECT_FALSE(active("AnimationParent"));
    EXPECT_FALSE(active("PortalHint1"));
    // Level roots stay off on the waiting screen, level 0 included although it is the one set up;
    // only a start switches it on.
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(active("Level" + std::to_string(i))) << i;
    // Every form hidden: the humanoid shrunk but active, the others off.
    EXPECT_TRUE(active("Humanoid"));
    EXPECT_EQ(at("Humanoid").transform().local_scale, Vec3(0, 0, 0));
    EXPECT_EQ(at("HumanoidBody").transform().local_scale, Vec3(0, 0, 0));
    EXPECT_FALSE(active("Humanoid/Rig"));
    EXPECT_FALSE(active("Car"));
    EXPECT_FALSE(active("Drone"));
}

// The saved numbers sit outside the entries on each side: 10 is one past level 9, -1 lies below
// the first, and 2147483647 is the largest int32_t, which would overflow if set-up added 1 to it
// before comparing.
TEST_F(GameplayScene, SavedLevelWithoutEntrySetsUpLevelZeroWithOneWarning) {
    for (int32_t saved : {10, -1, 2147483647}) {
        SCOPED_TRACE(saved);
        // Cleared on each pass so that the count of exactly one warning below belongs to this
        // saved number alone.
        world.log().clear();
        ASSERT_NO_FATAL_FAILURE(load(saved));
        EXPECT_EQ(gm->Level_Number, 0);
        EXPECT_EQ(text("Canvas/ObjectivePanel/Objective"), "Destroy 5 machine robots and 1 normal robot");
        EXPECT_EQ(GameManager::Total_Level_Enemy, 6);
        // The warning names the arrays that are short.
        EXPECT_EQ(world.log().count(
                      "has no entry in EV, Levels, Player_Positions, Objective_Texts, Per_Level_Score, "
                      "dron_array; level 0 is set up instead"),
                  1u);
        // Starting shows that the fallback reaches the level that is switched on, not just the
        // texts and the quota.
        start(Form::car_rebort);
        EXPECT_TRUE(active("Level0"));
    }
}

// Level 0 asks for three kits, level 1 for none and level 2 for one, so an empty batch is covered
// as well as a full one.
TEST_F(GameplayScene, RecordSetsTheNumberOfKitsOncePerLoad) {
    // Tuples, because a std::set needs an ordering of its elements. The coordinates are compared
    // exactly, with no tolerance.
    const std::set<std::tuple<float, float, float>> spots = {{0, 0, 5}, {5, 0, 5}, {10, 0, 5}};
    for (auto [level, expected] : {std::pair{0, 3u}, {1, 0u}, {2, 1u}}) {
        SCOPED_TRACE(level);
        ASSERT_NO_FATAL_FAILURE(load(level));
        auto placed = kits();
        ASSERT_EQ(placed.size(), expected);
        for (engine::SceneObject* kit : placed) {
            const Vec3 p = kit->transform().position();
            // A kit may lie on whichever of the three spots was chosen; the test doesn't tie a kit
            // to one of them.
            EXPECT_TRUE(spots.count({p.x, p.y, p.z})) << p.x << " " << p.y << " " << p.z;
            // A kit must be a root object. Under a parent it would move, hide or vanish together
            // with that parent.
            EXPECT_EQ(kit->parent(), nullptr);
            EXPECT_EQ(kit->transform().rotation(), engine::kIdentity);
        }
        // Enabling the controller again sets the screen up again, without another batch.
        gm->set_enabled(false);
        // The step gives a second batch, if enabling made one, a frame to appear before the kits
        // are counted again.
        gm->set_enabled(true);
        world.step();
        EXPECT_EQ(kits().size(), expected);
    }
}

// The counters are static, so they outlive a scene and a new attempt has to reset them itself.
// They are filled with 4 first, a value level 1 never gives them (0 for the kills, 8 and 3 for the
// totals), so a leftover can't pass for a fresh value.
TEST_F(GameplayScene, NewAttemptResetsKillsAndReloadsQuotaButKeepsPickups) {
    // What an attempt left mid-way, and a kit count that spans attempts.
    for (int32_t* c :
         {&GameManager::killed_machine_rebort, &GameManager::killed_normal_rebort,
          &GameManager::killed_boss_rebort, &GameManager::killed_zindel, &GameManager::killed_heli,
          &GameManager::EnemyDied, &GameManager::Total_Level_Enemy, &GameManager::total_heli})
        *c = 4;
    // Set to 7, unlike the 4 above, so that the check after the load can tell a kept count from a
    // reset or shared one.
    GameManager::healthKitPicked = 7;

    ASSERT_NO_FATAL_FAILURE(load(1));
    EXPECT_EQ(GameManager::killed_machine_rebort, 0);
    EXPECT_EQ(GameManager::killed_normal_rebort, 0);
    EXPECT_EQ(GameManager::killed_boss_rebort, 0);
    EXPECT_EQ(GameManager::killed_zindel, 0);
    EXPECT_EQ(GameManager::killed_heli, 0);
    EXPECT_EQ(GameManager::EnemyDied, 0);
    EXPECT_EQ(GameManager::healthKitPicked, 7);
    // Level 1: machine 2, normal 0, boss 1, zindle 2, helicopter 3, 8 deaths.
    EXPECT_EQ(GameManager::Total_Level_Enemy, 8);
    // The quota is the sum over the kinds: 2 machine + 0 normal + 1 boss + 2 zindle + 3
    // helicopters = 8 deaths.
    EXPECT_EQ(GameManager::total_machine_rebort, 2);
    EXPECT_EQ(GameManager::total_boss_rebort, 1);
    EXPECT_EQ(GameManager::total_zindel, 2);
    EXPECT_EQ(GameManager::total_heli, 3);
    EXPECT_EQ(text("Canvas/HeliKilled"), "0");
    EXPECT_EQ(text("Canvas/HeliTotal"), " / 3");
}

// Each form gets a fresh load, so no case inherits the body position, the active roots or the
// enemy targets of the one before.
TEST_F(GameplayScene, EachStartFormComesOutAtTheStartPointAndIsTheEnemiesTarget) {
    const struct {
        Form form;
        const char* root;
        const char* body;
    } cases[] = {
        {Form::car_rebort, "Car", "Car/CarBody"},
        {Form::shooter, "Humanoid", "HumanoidBody"},
        {Form::Drown, "Drone", "Drone/DroneBody"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_NO_FATAL_FAILURE(load(0));
        // The body is first moved far from the start point and turned by 30 degrees. Arriving at
        // (1, 0, 2) is then the work of the start, and the unchanged 30 shows that the rotation
        // was left alone.
        place(c.body, {50, 3, 50}, 30);
        start(c.form);

        expect_near(at(c.body).transform().position(), {1, 0, 2}, "the body stands on Level0/Start");
        EXPECT_NEAR(at(c.body).transform().euler_angles().y, 30, 1e-3f) << "only the position is set";
        EXPECT_TRUE(active(c.root));
        EXPECT_EQ(c.form == Form::shooter, humanoid_out()) << "a humanoid start shows the humanoid";
        EXPECT_TRUE(active("Level0"));
        EXPECT_TRUE(active("Canvas/PauseBtn"));
        EXPECT_FALSE(active("UICamera"));

        // Enemies must aim at the body, the part that moves, and not at the form's root object.
        for (EnemyStandIn* e : enemies("Level0")) EXPECT_EQ(e->target.get(), &at(c.body)) << e->name();
        for (EnemyStandIn* e : enemies("Level1")) EXPECT_EQ(e->retargets, 0) << "level 1 is not active";
        // An enemy that is asleep must not be given a target by the start either.
        EXPECT_EQ(at("SleepingEnemy").get_component<EnemyStandIn>()->retargets, 0);
    }
}

TEST_F(GameplayScene, EachLoadRegistersItsOwnController) {
    ASSERT_NO_FATAL_FAILURE(load());
    // A Ref and not a raw pointer: the second load destroys this controller, and a Ref then tests
    // false where a raw pointer would dangle.
    engine::Ref<GamePlayManager> first = gm;
    EXPECT_EQ(GamePlayManager::GM.get(), gm);

    ASSERT_NO_FATAL_FAILURE(load());
    EXPECT_FALSE(first) << "the first load's controller is gone";
    EXPECT_EQ(GamePlayManager::GM.get(), gm);
}

// The controller stands alone, with no scene wired to its fields, and each call below has to get
// through regardless. Reaching the end without a crash is half of the test, the log checks are the
// other half.
TEST(GameplayBrokenScene, AnEmptyControllerNamesWhatIsMissingAndKeepsRunning) {
    testing_support::World world;
    auto& gm = world.add<GamePlayManager>("GameController");
    world.step(3);
    gm.start_game();
    gm.humnaid_to_kelto_car();
    gm.back_kelto_car_to_humaid();
    gm.humnaid_to_dron();
    gm.back_dron_to_kelto();
    gm.back_dron_to_humain();
    gm.object_btn_pressed();
    gm.test();
    // There are no enemies here to die, so the count is raised by hand before the progression
    // check. The waits after it and after the failure give delayed steps time to run.
    ++GameManager::EnemyDied;
    gm.CheckLevel_Progression();
    world.step_seconds(4);
    gm.Level_Fail();
    world.step_seconds(3);

    EXPECT_TRUE(world.log().contains("GamePlayManager on 'GameController': 'shoot_player' has no entry 2"));
    EXPECT_TRUE(world.log().contains("level 0 has no entry in "));
    EXPECT_EQ(world.log().count("'shoot_player' has no entry 2"), 1u) << "named once, not every frame";
}
