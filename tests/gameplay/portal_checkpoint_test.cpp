// The portal levels' checkpoint, on the shipped level 3: once the Zindle has passed the portal, a failure
// offers to play on from the portal's exit with the kills so far kept; before that, and after a plain
// restart, it does not. The Zindle comes out facing the new group whichever way it flew in.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "combat/enemies/AI_Contoller.h"
#include "combat/pickups/Dron_Portal.h"
#include "combat/weapon/GunFire.h"
#include "engine/physics/collider.h"
#include "gameplay/GameManager.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/Tutorial.h"
#include "support/world.h"

using engine::SceneObject;
using engine::Vec3;

namespace {

// Each test loads the gameplay scene at level 3 but does not press START. The helpers act on the
// current scene and have to be called in game order: start(), kills, portal, fail().
class PortalCheckpointScene : public ::testing::Test {
  protected:
    void SetUp() override {
        world = std::make_unique<testing_support::World>();
        // The prefs are written before load_scene(), so that the scene comes up on level 3, the
        // level whose groups the helpers search for, with the tutorial lessons already marked.
        world->prefs().set_int("FirstTime", 1);
        world->prefs().set_int("Level", 3);
        world->prefs().set_int("UnlockedLevels", 3);
        for (Tutorial::Lesson l : Tutorial::lessons()) world->prefs().set_int(Tutorial::saved_key(l), 1);
        ASSERT_EQ(world->load_scene("gameplay_new"), "");
        world->step();
    }
    // GM is looked up on each call because the portal button, Restart and Home all load a scene; a
    // reference kept across such a load would belong to the old manager.
    GamePlayManager& gm() { return *GamePlayManager::GM; }
    void start() {
        gm().start_game();
        world->step(2);
    }
    // Every unit under `group` of level 3 dies, as a unit at 0 health does.
    void kill_all(const std::string& group, int at_most = 100) {
        SceneObject* g = world->find("Level 3/" + group);
        ASSERT_NE(g, nullptr);
        // at_most caps how many units are hit, in the order they are found: with 1, the first unit
        // dies and the others live. The steps afterwards let the game count the deaths.
        for (AI_Contoller* unit : g->get_components_in_children<AI_Contoller>())
            if (at_most-- > 0) unit->Health = 0;
        world->step(2);
    }
    SceneObject* flyer() { return gm().drown_player[1].get(); }
    void fly_through_portal_facing(float yaw) {
        gm().come_out_flying();
        world->step();
        flyer()->transform().set_euler_angles(Vec3{0, yaw, 0});
        std::vector<Dron_Portal*> portals = world->engine().find_objects_of_type<Dron_Portal>();
        ASSERT_EQ(portals.size(), 1u);
        // The portal's trigger is called directly instead of flying into it, so the Zindle enters
        // with exactly the yaw set above, untouched by steering or physics.
        portals[0]->on_trigger_enter(*flyer()->get_component<engine::Collider>());
        world->step(2);
    }
    void fail() {
        flyer()->get_component<GunFire>()->health = 0;
        // One step lets the death register, and the 2.5 seconds after it cover the delay before
        // the fail panel opens.
        world->step();
        world->step_seconds(2.5);
    }
    SceneObject* button() {
        return world->find("UICamera/MenuCanvas/LevelFailPanel/FromPortal");  // only while shown
    }
    int alive(const std::string& group) {
        SceneObject* g = world->find("Level 3/" + group);
        int n = 0;
        // A group that cannot be found counts as 0, and so does one whose units are all dead or
        // gone.
        if (g)
            for (AI_Contoller* unit : g->get_components_in_children<AI_Contoller>()) n += !unit->isDiead;
        return n;
    }
    std::unique_ptr<testing_support::World> world;
};

TEST_F(PortalCheckpointScene, AFailureBeyondThePortalPlaysOnFromItsExitWithTheKillsKept) {
    start();
    kill_all("Enemies");
    EXPECT_TRUE(gm().dron_array[3]->active_in_hierarchy()) << "the ground quota is met: the portal opens";
    fly_through_portal_facing(180);  // flown in backwards
    EXPECT_NEAR(std::fmod(flyer()->transform().euler_angles().y + 360, 360), 0, 1)
        << "out facing the flyers beyond, not the divider";
    EXPECT_GT(flyer()->transform().position().z, 25) << "beyond the divider";
    kill_all("Portal Enemies", 1);
    const int died = GameManager::EnemyDied;
    const int zindles = GameManager::killed_zindel;
    // Four ground units and one of the three flyers make 5. The ASSERT stops the test here, since
    // the later comparisons with this number would mean nothing if it were off.
    ASSERT_EQ(died, 5);
    // Read before fail(), which runs the clock on for more than 2.5 seconds. The limit of played +
    // 1 further down can therefore hold only if that wait is left out.
    const float played = gm().play_seconds();
    fail();
    ASSERT_NE(button(), nullptr) << "the fail panel offers the checkpoint";

    button()->get_component<engine::Button>()->click();
    world->step(2);
    ASSERT_NE(GamePlayManager::GM.get(), nullptr);
    // The button only reloads the level. The counters stay at 0 until START, and it is start()
    // that brings the kills, the time and the Zindle back.
    EXPECT_EQ(GameManager::EnemyDied, 0) << "a fresh load before START";
    start();
    world->step(2);
    EXPECT_EQ(GameManager::EnemyDied, died);
    EXPECT_EQ(GameManager::killed_zindel, zindles);
    EXPECT_EQ(GameManager::killed_machine_rebort, 3);
    EXPECT_GT(gm().play_seconds(), played) << "the time the stars count goes on from the failed try's";
    EXPECT_LT(gm().play_seconds(), played + 1) << "not counting the seconds on the fail panel";
    ASSERT_NE(gm().body_out(), nullptr);
    EXPECT_EQ(gm().body_out(), flyer()) << "the Zindle is out";
    EXPECT_NEAR(flyer()->transform().position().z, 31, 0.5f);
    EXPECT_EQ(world->engine().find_objects_of_type<Dron_Portal>().size(), 0u) << "the portal was used";
    EXPECT_EQ(alive("Enemies"), 0) << "the ground units killed stay dead";
    EXPECT_EQ(alive("Portal Enemies"), 2) << "and the flyer killed beyond the portal";
    EXPECT_TRUE(world->log().contains("Level 3 restarted from the portal"));

    // Two flyers are left: their deaths complete the level.
    kill_all("Portal Enemies");
    // The restored 5 kills and these two make up the level's full count, so completion also shows
    // that the kept kills go toward the quota.
    world->step_seconds(2.5);
    EXPECT_TRUE(gm().LevelCompelte->active_in_hierarchy());
}

TEST_F(PortalCheckpointScene, NoCheckpointBeforeThePortalNorAfterAPlainRestart) {
    start();
    kill_all("Enemies");
    // The ground quota is met and the Zindle is flying, just as in the first test, but the portal
    // is never entered. That is the one difference that must keep the button away.
    gm().come_out_flying();
    world->step();
    fail();
    EXPECT_TRUE(gm().LevelFail->active_in_hierarchy());
    EXPECT_EQ(button(), nullptr) << "the portal was not passed";

    gm().Restart();
    world->step(2);
    start();
    kill_all("Enemies");
    fly_through_portal_facing(0);
    fail();
    // Proves that a checkpoint really was on offer before it is turned down; without this, the
    // missing button at the end could simply mean that none was ever made.
    ASSERT_NE(button(), nullptr);
    gm().Restart();  // the whole level again, by choice
    world->step(2);
    start();
    EXPECT_EQ(GameManager::EnemyDied, 0);
    EXPECT_EQ(alive("Enemies"), 4);
    gm().come_out_flying();
    world->step();
    // A second failure is needed because the button appears only on the fail panel, and that is
    // where a leftover checkpoint would show.
    fail();
    EXPECT_EQ(button(), nullptr) << "the checkpoint went with the restart";
}

TEST_F(PortalCheckpointScene, ARestartFromThePortalLeftBeforeStartIsNotKeptForLater) {
    start();
    kill_all("Enemies");
    fly_through_portal_facing(0);
    fail();
    ASSERT_NE(button(), nullptr);
    button()->get_component<engine::Button>()->click();
    world->step(2);
    // The portal restart has been asked for but not yet used, as that happens at START. Leaving
    // now must drop the request, or the next visit to level 3 would begin beyond the portal.
    gm().Home();  // from the objective panel, before START
    world->step(2);
    ASSERT_EQ(world->load_scene("gameplay_new"), "");
    world->step();
    start();
    world->step(2);
    EXPECT_EQ(GameManager::EnemyDied, 0);
    EXPECT_EQ(alive("Enemies"), 4) << "the level from its start";
    EXPECT_FALSE(world->log().contains("restarted from the portal"));
}

}  // namespace
