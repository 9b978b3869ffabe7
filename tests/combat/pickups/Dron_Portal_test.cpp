// The portal admits the flying form only: it moves it to the level's exit point and wakes the next
// enemies; a robot form is warned every time it touches it.
#include "combat/pickups/Dron_Portal.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "pickups_world.h"

using namespace engine;
using pickups_test::Level;

namespace {

// A level with everything the portal touches already in place: sleeping enemies, a hidden warning
// panel and two possible exits. The two flags say which form the player is in.
struct PortalLevel : Level {
    Dron_Portal* portal = nullptr;
    SceneObject* new_enemies = nullptr;
    SceneObject* panel = nullptr;
    Text* obj_text = nullptr;
    Transform* exit_point = nullptr;

    PortalLevel(bool is_drone, bool is_robot) {
        new_enemies = &world.create("NewEnemies");
        // Asleep from the start, so finding it active later proves that the portal woke it.
        new_enemies->set_active(false);
        for (const char* n : {"E1", "E2"}) world.create(n, new_enemies).set_tag("Enemy");
        panel = &world.create("Objective");
        panel->set_active(false);
        obj_text = &world.create("ObjectiveText").add_component<Text>();

        SceneObject& p0 = world.create("Pipe 0");
        p0.transform().set_position({-50, 0, 0});
        SceneObject& p1 = world.create("Pipe 1");
        p1.transform().set_position({100, 20, 5});
        exit_point = &p1.transform();
        // The expected exit is entry 1, matching Level_Number: Pipe 1 at (100, 20, 5). Pipe 0
        // stands far from it, so a wrong entry shows as a wrong position.
        gm->Pipe_Pos = {Ref<Transform>(&p0.transform()), Ref<Transform>(&p1.transform())};
        gm->Level_Number = 1;
        gm->objective_panel = Ref<SceneObject>(panel);
        gm->Obj_text = Ref<Text>(obj_text);
        gm->isDrone = is_drone;
        gm->isRobot = is_robot;
        // Cleared before the portal is added, because its activation sets the flag; clearing it
        // afterwards would wipe out what the first test checks.
        gm->isPortalLevel = false;

        portal = &trigger<Dron_Portal>("Portal", {0, 0, 0});
        portal->NewEnemies = Ref<SceneObject>(new_enemies);
    }

    bool targets(const GunFire& gun, const std::string& name) const {
        // An entry can outlive its enemy, so each reference is tested before its name is read.
        return std::any_of(gun.Enemies.begin(), gun.Enemies.end(),
                           [&](const Ref<SceneObject>& e) { return e && e->name == name; });
    }
};

}  // namespace

TEST(Dron_Portal, ItsActivationMarksAPortalLevel) {
    PortalLevel level(true, false);
    EXPECT_TRUE(level.gm->isPortalLevel);
    level.portal->object().set_active(false);
    // Cleared while the portal is off, so the true value below can only come from the second
    // activation.
    level.gm->isPortalLevel = false;
    level.portal->object().set_active(true);
    EXPECT_TRUE(level.gm->isPortalLevel);
}

TEST(Dron_Portal, TheRobotFormIsWarnedEveryTimeItTouchesIt) {
    PortalLevel level(false, true);
    GunFire& robot = level.form("Humanoid", {10, 0, 0});
    level.world.step();
    for (int visit = 0; visit < 3; ++visit) {
        SCOPED_TRACE(visit);
        // Both traces of the previous warning are wiped, or the first visit would make the later
        // ones pass.
        level.panel->set_active(false);
        level.obj_text->text = "";
        // The portal's radius of 1 and the form's 0.5 meet when the centres are under 1.5 apart:
        // 0.5 is inside, 10 is well outside.
        robot.transform().set_position({0.5f, 0, 0});
        level.world.step(2);
        EXPECT_TRUE(level.panel->active_self());
        EXPECT_EQ(level.obj_text->text,
                  "warning! \n you have to <color=red>transform</color> yourself to enter this portal");
        robot.transform().set_position({10, 0, 0});
        // The exit has to be simulated before the next visit, which would otherwise not count as a
        // new touch.
        level.world.step(2);
    }
    EXPECT_NE(level.world.find("Portal"), nullptr);
    EXPECT_FALSE(level.new_enemies->active_self());
    EXPECT_NEAR(robot.transform().position().x, 10, 1e-5f);
}

TEST(Dron_Portal, TheFlyingFormIsMovedAtOnceAndTheNewEnemiesAreTargetableHalfASecondLater) {
    struct Case {
        const char* what;
        bool is_robot;
    };
    // With both flags set the flying form wins: it is moved and not warned.
    for (const Case& c : {Case{"flying form", false}, Case{"both flags set", true}}) {
        SCOPED_TRACE(c.what);
        PortalLevel level(true, c.is_robot);
        GunFire& zindle = level.form("Zindle", {10, 0, 0});
        // 40 frames are 0.67 s, longer than the half second a rebuild takes. The list is still
        // empty afterwards because the new enemies are asleep.
        level.world.step(40);  // the weapon's own start-up rebuild is over
        ASSERT_TRUE(zindle.Enemies.empty());

        zindle.transform().set_position({0.5f, 0, 0});
        int frames = 0;
        // The limit of 10 frames turns a portal that never reacts into a failed assertion instead
        // of an endless loop.
        while (!level.new_enemies->active_self() && frames < 10) {
            level.world.step();
            ++frames;
        }
        ASSERT_TRUE(level.new_enemies->active_self());
        const double entered = Time::time();
        // Moved in the very frame it entered, rotation untouched.
        EXPECT_LT(distance(zindle.transform().position(), level.exit_point->position()), 1e-5f);
        EXPECT_FALSE(level.panel->active_self()) << "no warning";
        EXPECT_EQ(level.obj_text->text, "");
        EXPECT_EQ(level.world.find("Portal"), nullptr);

        // The time is tested before each step, so the last look comes at 0.45 s or up to one frame
        // later, still short of 0.5 s. The 0.1 s that follow carry the test past it.
        while (Time::time() - entered < 0.45) {
            level.world.step();
            EXPECT_FALSE(level.targets(zindle, "E1")) << "at " << Time::time() - entered;
        }
        level.world.step_seconds(0.1);
        // The portal object is already gone by now, so the delayed listing must not depend on its
        // survival.
        EXPECT_TRUE(level.targets(zindle, "E1"));
        EXPECT_TRUE(level.targets(zindle, "E2"));
        EXPECT_TRUE(level.gm->isPortalLevel) << "the flag outlives the portal";
    }
}

TEST(Dron_Portal, OtherCollidersPassThrough) {
    // Both flags are on, so a portal that went by the flags alone would react. The two bodies
    // overlap it but lack the Player tag and the weapon of a real form.
    PortalLevel level(true, true);
    level.body("Enemy shot", "Untagged", {0.5f, 0, 0});
    level.body("Enemy", "Enemy", {-0.5f, 0, 0});
    level.world.step(3);
    EXPECT_NE(level.world.find("Portal"), nullptr);
    EXPECT_FALSE(level.new_enemies->active_self());
    EXPECT_FALSE(level.panel->active_self());
}
