// What the player hears in the shipped gameplay scene: each event plays its own sound, heard
// through the headless recorder.
#include <algorithm>
#include <string>
#include <vector>

#include "combat/pickups/Item_Pickup.h"
#include "combat/weapon/GunFire.h"
#include "engine/audio/audio.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/GameManager_1.h"
#include "navigation_scene.h"

namespace navigation_test {
namespace {

using engine::AudioEvent;

// Each test begins with level 0 loaded and started, so the recorder already holds the sounds of
// loading and START. A test that counts plays has to call forget() first, and then reads the
// result through heard().
class GameplaySounds : public NavigationScene {
  protected:
    // The base setup builds the world that enter_gameplay() needs, so it comes first. A fatal
    // failure in any of these steps ends the setup, and GoogleTest then skips the test body.
    void SetUp() override {
        NavigationScene::SetUp();
        ASSERT_NO_FATAL_FAILURE(enter_gameplay(0));
        ASSERT_NO_FATAL_FAILURE(start());
    }
    const std::vector<AudioEvent>& events() { return engine::AudioRecorder::of(world->engine()).events(); }
    void forget() { engine::AudioRecorder::of(world->engine()).clear(); }
    // Plays of `clip` (one-shots and looping plays) since the last forget(), with their volumes.
    std::vector<float> heard(const std::string& clip) {
        // Volumes are copied out of the recorder, so a result kept in a test still holds after a
        // later forget(). An empty result means the clip was not played; its size is the number of
        // plays.
        std::vector<float> volumes;
        for (const AudioEvent& e : events())
            if (e.clip == clip && (e.kind == AudioEvent::Kind::one_shot || e.kind == AudioEvent::Kind::play))
                volumes.push_back(e.volume);
        return volumes;
    }
    GunFire& gun(const char* body) { return *at(body).get_component<GunFire>(); }
};

TEST_F(GameplaySounds, TheLevelMusicPlaysFromTheStart) {
    // There is no forget() here, because the music began during the setup and clearing the
    // recorder would drop the very play this test looks for.
    const auto music = heard("sounds/music_level.ogg");
    ASSERT_FALSE(music.empty());
    EXPECT_GT(music.front(), 0.5f);
}

TEST_F(GameplaySounds, EachFormFiresWithItsOwnShotAndMissileSound) {
    struct Case {
        void (GamePlayManager::*to_form)();
        const char* body;
        const char* shot;
    };
    // A null to_form skips the switch. Both cases run in the same scene, so the second starts from
    // whatever the first left behind.
    const Case cases[] = {
        {nullptr, "HumanoidBody", "sounds/shot_humanoid.wav"},
        {&GamePlayManager::humnaid_to_kelto_car, "Car/Body", "sounds/shot_car.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        if (c.to_form) {
            ASSERT_NO_FATAL_FAILURE(switch_form(c.to_form));
        }
        // Clearing after the switch and before firing keeps the previous case's missile out of the
        // count, which must be exactly 1.
        forget();
        gun(c.body).Pointer_Down();
        world->step_seconds(1.0);
        gun(c.body).Pointer_Up();
        EXPECT_FALSE(heard(c.shot).empty()) << "no shot sound while the fire button was held";
        gun(c.body).Mesile_Pointer_Down();
        world->step();
        EXPECT_EQ(heard("sounds/missile_launch.wav").size(), 1u);
    }
}

TEST_F(GameplaySounds, AFormSwitchWhirsAndTheCarAndTheZindleRunTheirEngines) {
    forget();
    ASSERT_NO_FATAL_FAILURE(switch_form(&GamePlayManager::humnaid_to_kelto_car));
    EXPECT_EQ(heard("sounds/transform.wav").size(), 1u);
    EXPECT_FALSE(heard("sounds/car_engine_loop.wav").empty());

    // The car goes back to the humanoid before the flying form is asked for. This switch may whir
    // too, so forget() comes after it; otherwise the next count of 1 would include it.
    ASSERT_NO_FATAL_FAILURE(switch_form(&GamePlayManager::back_kelto_car_to_humaid));
    forget();
    ASSERT_NO_FATAL_FAILURE(switch_form(&GamePlayManager::humnaid_to_dron));
    EXPECT_EQ(heard("sounds/transform.wav").size(), 1u);
    EXPECT_FALSE(heard("sounds/zindle_hum_loop.wav").empty());
}

TEST_F(GameplaySounds, KillsExplodeAndTheCompletedLevelPlaysItsSting) {
    forget();
    ASSERT_NO_FATAL_FAILURE(kill_quota());
    // Either explosion is enough: the check fails only when both lists are empty.
    EXPECT_FALSE(heard("sounds/explosion_small.wav").empty() && heard("sounds/explosion_large.wav").empty());
    world->step_seconds(2.0);
    ASSERT_TRUE(active("UICamera/MenuCanvas/LevelCompletePanel"));
    // The end panel mutes the effects; the sting still sounds.
    EXPECT_FALSE(GameManager_1::is_player_sound);
    const auto sting = heard("sounds/level_complete.wav");
    ASSERT_EQ(sting.size(), 1u);
    EXPECT_GT(sting.front(), 0.5f);
}

TEST_F(GameplaySounds, AFailedLevelPlaysItsSting) {
    forget();
    // Health is written directly, so no enemy has to hit. The three seconds that follow leave time
    // for the death to be noticed and the fail panel to open.
    gun("HumanoidBody").health = 0;
    world->step_seconds(3.0);
    ASSERT_TRUE(active("UICamera/MenuCanvas/LevelFailPanel"));
    EXPECT_EQ(heard("sounds/level_failed.wav").size(), 1u);
    EXPECT_TRUE(heard("sounds/level_complete.wav").empty());
}

TEST_F(GameplaySounds, TakingAHealthKitChimesWhereItStood) {
    std::vector<Item_Pickup*> kits = world->engine().find_objects_of_type<Item_Pickup>();
    ASSERT_FALSE(kits.empty()) << "level 0 places no health kit";
    forget();
    // Whichever form came out at the start walks onto the kit.
    for (const char* body : {"HumanoidBody", "Car/Body"})
        at(body).transform().set_position(kits.front()->transform().position());
    // Moving the bodies does nothing by itself; the kit is taken while the world steps. Two bodies
    // were put on the same spot, yet one chime is expected.
    world->step_seconds(0.2);
    EXPECT_EQ(heard("sounds/pickup.wav").size(), 1u);
}

TEST_F(GameplaySounds, NothingPlaysWithTheSoundSwitchOff) {
    GameManager_1::Sound_value = 0;
    forget();
    ASSERT_NO_FATAL_FAILURE(switch_form(&GamePlayManager::humnaid_to_kelto_car));
    EXPECT_TRUE(heard("sounds/transform.wav").empty());
    // Sound_value is static and so not tied to this test's world; it is put back to 1 for the
    // tests that run after this one.
    GameManager_1::Sound_value = 1;
}

}  // namespace
}  // namespace navigation_test
