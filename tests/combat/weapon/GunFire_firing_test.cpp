// The fire button holds one firing loop of volleys every 12.5 / speed seconds; the missile button
// launches one salvo and locks itself for 5 seconds of game time.
#include <gtest/gtest.h>

#include <vector>

#include "weapon_world.h"

using namespace engine;
using weapon_test::Armory;

namespace {

// Game times at which a volley's sound was heard, from the recorder's real times (time scale 1).
std::vector<double> volley_times(Armory& a) {
    // Times are listed in recorded order, so the difference of two neighbours is the gap between
    // volleys. The first muzzle has to be set, because the others make no sound.
    std::vector<double> out;
    for (const auto& e : AudioRecorder::of(a.world.engine()).events())
        if (e.kind == AudioEvent::Kind::one_shot && e.clip == "test/gunshot") out.push_back(e.time);
    return out;
}

}  // namespace

TEST(GunFireFiring, AHeldButtonFiresAVolleyAtOnceThenEvery625Milliseconds) {
    Armory a;
    Transform* p1 = a.muzzle("Muzzle 1");
    Transform* p2 = a.muzzle("Muzzle 2");
    a.gun->pos1 = Ref<Transform>(p1);
    a.gun->pos2 = Ref<Transform>(p2);
    a.gun->pos3 = Ref<Transform>(a.muzzle("Muzzle 3", false));
    a.world.step();

    a.gun->Pointer_Down();
    EXPECT_TRUE(a.gun->isFiring);
    // Checked without a step in between: the press itself fires the first volley.
    EXPECT_EQ(a.copies("TestShot"), 3) << "one copy per muzzle, at once";
    EXPECT_EQ(a.sounds("gunshot"), 1) << "only the first muzzle sounds";
    EXPECT_TRUE(p1->child(0)->object().active_self());
    EXPECT_TRUE(p2->child(0)->object().active_self());

    a.world.step_seconds(0.15);
    EXPECT_FALSE(p1->child(0)->object().active_self()) << "the flash is out after 0.125 s";
    EXPECT_FALSE(p2->child(0)->object().active_self());

    // Stops at 2.9 s, between the fifth volley at 2.5 s and a sixth due at 3.125 s. Five volleys
    // from three muzzles make 15 copies.
    a.world.step_seconds(2.9 - 0.15);
    EXPECT_EQ(a.sounds("gunshot"), 5) << "volleys at 0, 0.625, 1.25, 1.875 and 2.5 s";
    EXPECT_EQ(a.copies("TestShot"), 15);
    const auto times = volley_times(a);
    // A volley lands on a frame, and 0.625 s is 37.5 frames of 1/60 s, so a gap may be off by part
    // of a frame.
    for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.625, 1.0 / 60 + 1e-6);

    a.gun->Pointer_Up();
    EXPECT_FALSE(a.gun->isFiring);
    a.world.step_seconds(3);
    EXPECT_EQ(a.sounds("gunshot"), 5) << "releasing stops the loop";
}

TEST(GunFireFiring, EachMuzzleIsOptional) {
    struct Case {
        const char* what;
        bool p1, p2, p3;
        // Numbers for one volley; the checks double them for the two volleys fired.
        int copies, sounds;
    };
    const Case cases[] = {
        {"first only", true, false, false, 1, 1},
        {"second only: no sound", false, true, false, 1, 0},
        {"third only", false, false, true, 1, 0},
        {"none: fires nothing", false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Armory a;
        if (c.p1) a.gun->pos1 = Ref<Transform>(a.muzzle("Muzzle 1"));
        if (c.p2) a.gun->pos2 = Ref<Transform>(a.muzzle("Muzzle 2"));
        if (c.p3) a.gun->pos3 = Ref<Transform>(a.muzzle("Muzzle 3", false));
        a.world.step();
        a.gun->Pointer_Down();
        // Covers the volleys at 0 and 0.625 s and ends before the one at 1.25 s.
        a.world.step_seconds(1.0);  // two volleys
        EXPECT_EQ(a.copies("TestShot"), 2 * c.copies);
        EXPECT_EQ(a.sounds("gunshot"), 2 * c.sounds);
        // Holds for the case without muzzles too: the flag follows the button, not the shots.
        EXPECT_TRUE(a.gun->isFiring);
    }
}

TEST(GunFireFiring, CopiesLeaveFromTheMuzzleFacingItsWay) {
    Armory a;
    Transform* p1 = a.muzzle("Muzzle 1");
    p1->set_position({1, 2, 3});
    p1->set_rotation(euler(0, 45, 0));
    a.gun->pos1 = Ref<Transform>(p1);
    a.world.step();
    a.gun->Pointer_Down();
    SceneObject* copy = a.world.find("TestShot");
    ASSERT_NE(copy, nullptr);
    EXPECT_LT(distance(copy->transform().position(), {1, 2, 3}), 1e-5f);
    // The angle is compared with a tolerance, since two rotations that match may still differ by
    // rounding.
    EXPECT_LT(angle_between(copy->transform().rotation(), euler(0, 45, 0)), 0.1f);
}

TEST(GunFireFiring, ReleasingAndPressingWithinOneCycleLeavesOneLoop) {
    Armory a;
    a.gun->pos1 = Ref<Transform>(a.muzzle("Muzzle 1"));
    a.world.step();
    a.gun->Pointer_Down();
    a.world.step_seconds(0.3);
    // Releasing must end the first loop for good. If it merely cleared the flag, the second press
    // would revive that loop and its volley at 0.625 s would be heard as well.
    a.gun->Pointer_Up();
    a.world.step_seconds(0.05);
    a.gun->Pointer_Down();  // at 0.35 s, before the first loop's next volley at 0.625 s
    a.world.step_seconds(2.6);
    // 0 and 0.35, then every 0.625 s after the second press: 0.975, 1.6, 2.225, 2.85.
    const auto times = volley_times(a);
    // The run ends at 2.95 s, after the volley at 2.85 s and before the next at 3.475 s.
    ASSERT_EQ(times.size(), 6u);
    // Starts at the third entry because the first gap, 0.35 s, comes from the second press and not
    // from the cadence.
    for (size_t i = 2; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.625, 1.0 / 60 + 1e-6);
}

TEST(GunFireFiring, ASecondPressWhileFiringJoinsTheLoopAndOneReleaseStopsIt) {
    Armory a;
    a.gun->pos1 = Ref<Transform>(a.muzzle("Muzzle 1"));
    a.world.step();
    a.gun->Pointer_Down();  // the fire key
    a.world.step_seconds(0.2);
    a.gun->Pointer_Down();  // and the on-screen button, or a second finger
    a.world.step_seconds(1.0);
    // The time is now 1.2 s, just short of the volley at 1.25 s. A loop of its own for the second
    // press would have added volleys at 0.2 and 0.825 s.
    EXPECT_EQ(a.sounds("gunshot"), 2) << "volleys at 0 and 0.625 s: one loop's cadence";
    // Presses are not counted: one release ends the firing although two were made.
    a.gun->Pointer_Up();
    a.world.step_seconds(2);
    EXPECT_EQ(a.sounds("gunshot"), 2) << "nothing fires on by itself";
    a.gun->Pointer_Down();
    EXPECT_EQ(a.sounds("gunshot"), 3) << "a later press fires at once";
}

TEST(GunFireFiring, TheFireRateFollowsSpeed) {
    Armory a;
    a.gun->pos1 = Ref<Transform>(a.muzzle("Muzzle 1"));
    a.gun->speed = 50;  // 12.5 / 50 = 0.25 s a cycle
    a.world.step();
    a.gun->Pointer_Down();
    a.world.step_seconds(0.9);
    // Volleys at 0, 0.25, 0.5 and 0.75 s; the fifth would come at 1.0 s.
    EXPECT_EQ(a.sounds("gunshot"), 4);
}

TEST(GunFireMissiles, TheButtonIsUnusableForExactlyFiveSecondsOfGameTime) {
    Armory a;
    auto& button = a.world.create("Missile Button").add_component<Button>();
    a.gun->Mesile_Buton = Ref<Button>(&button);
    a.gun->Mesile_Pos1 = Ref<Transform>(a.muzzle("Launcher 1", false));
    a.gun->Mesile_Pose2 = Ref<Transform>(a.muzzle("Launcher 2", false));
    a.world.step();

    a.gun->Mesile_Pointer_Down();
    const double pressed = Time::time();
    // Two launchers give two missiles but a single sound, which belongs to the first launcher.
    EXPECT_EQ(a.copies("TestMissile"), 2);
    EXPECT_EQ(a.sounds("missile"), 1);
    EXPECT_TRUE(a.gun->isMesileFire);
    EXPECT_FALSE(button.interactable);

    // Half-way the game pauses for a while: the cooldown counts game time only.
    a.world.step_seconds(2.5);
    Time::set_scale(0.000001f);
    // Ten real seconds add just 0.00001 s of game time, so a cooldown on real time would already
    // be over here.
    a.world.step_seconds(10);
    Time::set_scale(1);
    // Presses and steps frame by frame until 5 s of game time have passed. The press comes before
    // the step, so even in the frame that unlocks the button it still meets the lock and launches
    // nothing.
    for (;;) {
        a.gun->Mesile_Pointer_Down();  // pressed during the cooldown: nothing
        a.world.step();
        const double waited = Time::time() - pressed;
        // The small margin absorbs rounding in the summed frame times.
        if (waited < 5 - 1e-4) {
            ASSERT_FALSE(button.interactable) << "at " << waited;
            ASSERT_TRUE(a.gun->isMesileFire);
            continue;
        }
        EXPECT_TRUE(button.interactable);
        EXPECT_FALSE(a.gun->isMesileFire);
        // The unlock may come at most one frame late.
        EXPECT_LT(waited, 5 + 1.0 / 60 + 1e-4);
        break;
    }
    // The many presses during the cooldown left no missile and no sound behind.
    EXPECT_EQ(a.copies("TestMissile"), 2);
    EXPECT_EQ(a.sounds("missile"), 1);

    a.gun->Mesile_Pointer_Down();
    EXPECT_EQ(a.copies("TestMissile"), 4) << "ready again";
    EXPECT_FALSE(button.interactable);
}

TEST(GunFireMissiles, MissilesFlyAtTheDefaultPointAfterTheFirstCopy) {
    Armory a;
    a.gun->Mesile_Pos1 = Ref<Transform>(a.muzzle("Launcher 1", false));
    a.gun->Mesile_Pose2 = Ref<Transform>(a.muzzle("Launcher 2", false));
    SceneObject& prepared = a.world.create("Prepared");
    // Overwrites the template's target after Armory has set up the weapon, so the first copy can
    // be told from the ones made after the weapon aims the template again.
    a.missile->get_component<platform::ProjectileEffect>()->target = Ref<SceneObject>(&prepared);
    a.world.step();
    a.gun->Mesile_Pointer_Down();
    std::vector<SceneObject*> aims;
    for (auto* e : a.world.engine().find_objects_of_type<platform::ProjectileEffect>())
        if (e->name() == "TestMissile") aims.push_back(e->target.get());
    ASSERT_EQ(aims.size(), 2u);
    // Relies on the search listing the first launcher's copy before the second's.
    EXPECT_EQ(aims[0], &prepared) << "the first copy keeps what the template was prepared with";
    EXPECT_EQ(aims[1], a.aim_point);
    // The template itself is left aimed at the default point, so later salvos start out with it.
    EXPECT_EQ(Armory::aim_of(a.missile), a.aim_point);
}

TEST(GunFireMissiles, OnlyTheSecondLauncherFiresSilently) {
    Armory a;
    a.gun->Mesile_Pose2 = Ref<Transform>(a.muzzle("Launcher 2", false));
    a.world.step();
    a.gun->Mesile_Pointer_Down();
    EXPECT_EQ(a.copies("TestMissile"), 1);
    // The missile flies, yet the launch sound is tied to the first launcher, which is not set
    // here.
    EXPECT_EQ(a.sounds("missile"), 0);
}
