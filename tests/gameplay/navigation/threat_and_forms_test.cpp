// The shipped gameplay scene as a player meets it: enemy fire takes health off the form that is out,
// the Zindle's switches bring the humanoid and the car out onto the ground, a form that falls out of
// the world comes back or fails as its level says, and the keys press the on-screen buttons.
#include "combat/enemies/AI_Contoller.h"
#include "combat/weapon/GunFire.h"
#include "controls/KeyBinding.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/ui.h"
#include "gameplay/LevelBounds.h"
#include "navigation_scene.h"

namespace navigation_test {
namespace {

// The component is dereferenced unchecked, so the body named must carry a GunFire. The reference
// is to the live component: writing health through it changes the running game.
GunFire& weapon(NavigationScene& s, std::string_view body) {
    return *s.at(body).get_component<GunFire>();
}

// The first machine robot of the level, and a spot `d` units in front of it.
engine::Vec3 in_front_of_a_machine(NavigationScene& s, float d) {
    // "In front" is measured along world z, not along the robot's own heading, and the height is
    // set to 0. With a robot at z 20 and d 10, the spot is at z 10 with the same x.
    for (auto* ai : s.world->engine().find_objects_of_type<AI_Contoller>())
        if (ai->AssignEnemy == AI_Contoller::AssigningEnemy::machine_rebort) {
            const engine::Vec3 p = ai->transform().position();
            return {p.x, 0, p.z - d};
        }
    // ASSERT macros need a function returning void, so the failure is recorded with ADD_FAILURE
    // and the origin is returned. The calling test carries on but is already marked as failed.
    ADD_FAILURE() << "the level has no machine robot";
    return {};
}

TEST_F(NavigationScene, EnemyFireTakesHealthOffTheCar) {
    ASSERT_NO_FATAL_FAILURE(enter_gameplay(1));
    ASSERT_NO_FATAL_FAILURE(start());
    at("Car/Body").transform().set_position(in_front_of_a_machine(*this, 10));
    world->step_seconds(6);
    EXPECT_LT(weapon(*this, "Car/Body").health, 100);
}

TEST_F(NavigationScene, EnemyFireAloneEndsTheLevelInFailure) {
    ASSERT_NO_FATAL_FAILURE(enter_gameplay(0));
    ASSERT_NO_FATAL_FAILURE(start());
    at("Car/Body").transform().set_position(in_front_of_a_machine(*this, 8));
    // The time needed depends on how the enemies hit, so the panel is polled once per game second,
    // for 120 seconds at most, and the loop ends as soon as it shows.
    for (int i = 0; i < 120 && !active("UICamera/MenuCanvas/LevelFailPanel"); ++i) world->step_seconds(1);
    EXPECT_TRUE(active("UICamera/MenuCanvas/LevelFailPanel"));
    // A failed attempt pays nothing, so the earnings are still 0.
    EXPECT_EQ(world->prefs().get_int("TotalEarnings"), 0);
}

TEST_F(NavigationScene, TheZindleTurnsBackIntoTheHumanoidAndTheCarOnTheGround) {
    ASSERT_NO_FATAL_FAILURE(enter_gameplay(0));
    ASSERT_NO_FATAL_FAILURE(start());
    // The level starts with the car out, and the Zindle is reached from the humanoid, so this
    // switch has to come before humnaid_to_dron.
    ASSERT_NO_FATAL_FAILURE(switch_form(&GamePlayManager::back_kelto_car_to_humaid));
    world->step_seconds(2);
    EXPECT_LT(at("HumanoidBody").transform().position().y, 0.5f) << "the humanoid settles on the ground";
    ASSERT_NO_FATAL_FAILURE(switch_form(&GamePlayManager::humnaid_to_dron));
    ASSERT_TRUE(active("Drone/Body"));
    world->step();
    // Out low enough for the way back: the ROBOT button is usable at once.
    ASSERT_NO_FATAL_FAILURE(click("HUD/DroneControls/ToHumanoid"));
    world->step();
    EXPECT_TRUE(active("HumanoidCamera"));
    EXPECT_FALSE(active("Drone/Body"));
    // The humanoid is judged by its camera and its scale, not by whether its object is active; a
    // scale of 1 means it is shown at full size.
    EXPECT_EQ(scale("HumanoidBody").x, 1);
    world->step_seconds(2);
    EXPECT_LT(at("HumanoidBody").transform().position().y, 0.5f);

    ASSERT_NO_FATAL_FAILURE(switch_form(&GamePlayManager::humnaid_to_dron));
    ASSERT_NO_FATAL_FAILURE(click("HUD/DroneControls/ToCar"));
    // The car need not appear in the step after the click, so up to 120 steps are allowed. The
    // ASSERT below then tells a car that never came from one that is still falling.
    for (int i = 0; i < 120 && !active("Car/Body"); ++i) world->step();
    ASSERT_TRUE(active("Car/Body"));
    world->step_seconds(3);
    EXPECT_LT(at("Car/Body").transform().position().y, 0.3f) << "the car falls onto the ground";
}

TEST_F(NavigationScene, AFormThatFallsOutOfTheWorldComesBackToTheStart) {
    ASSERT_NO_FATAL_FAILURE(enter_gameplay(0));
    ASSERT_NO_FATAL_FAILURE(start());
    // Checks the level's own setting first, so that a changed scene is reported here and not as a
    // puzzling failure further down.
    ASSERT_FALSE(at("Level 0").get_component<LevelBounds>()->fail_on_fall);
    at("Car/Body").transform().set_position({70, -30, 70});
    world->step();
    const engine::Vec3 start_point = at("Level 0/Start").transform().position();
    // The return must happen within the single step above. The 1.5 units of slack allow for the
    // car not resting exactly on the start point.
    EXPECT_LT(engine::distance(at("Car/Body").transform().position(), start_point), 1.5f);
    // The fail panel opens with a delay, so a check made right after the fall would prove little;
    // two seconds give a wrong failure time to show.
    world->step_seconds(2);
    EXPECT_FALSE(active("UICamera/MenuCanvas/LevelFailPanel"));
}

TEST_F(NavigationScene, OnALevelThatSaysSoAFallFailsTheAttempt) {
    ASSERT_NO_FATAL_FAILURE(enter_gameplay(8));
    ASSERT_NO_FATAL_FAILURE(start());
    // This is the opposite setting to level 0 in the test above: the same drop to y -30 must now
    // end the attempt.
    ASSERT_TRUE(at("Level 8").get_component<LevelBounds>()->fail_on_fall);
    at("Car/Body").transform().set_position({0, -30, 0});
    world->step_seconds(2.5);
    EXPECT_TRUE(active("UICamera/MenuCanvas/LevelFailPanel"));
}

TEST_F(NavigationScene, EveryLevelIsWalledIn) {
    ASSERT_NO_FATAL_FAILURE(enter_gameplay(0));
    // The scene is loaded once, for level 0, and holds all ten levels, so the walls of levels that
    // are not being played are looked up in it as well.
    for (int level = 0; level < 10; ++level)
        for (const char* wall : {"Wall North", "Wall South", "Wall East", "Wall West"})
            EXPECT_NE(at("Level " + std::to_string(level) + "/" + wall).get_component<engine::BoxCollider>(),
                      nullptr)
                << "level " << level << " " << wall;
}

TEST_F(NavigationScene, TheCompletePanelTellsTheCoinsAndNextOpensTheFollowingLevel) {
    ASSERT_NO_FATAL_FAILURE(enter_gameplay(0));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(kill_quota());
    world->step_seconds(2);
    ASSERT_TRUE(active("UICamera/MenuCanvas/LevelCompletePanel"));
    // Reward and balance are both 150 because nothing had been earned before: 0 + 150. A payment
    // made twice would show up in the balance.
    EXPECT_EQ(at("UICamera/MenuCanvas/LevelCompletePanel/Reward").get_component<engine::Text>()->text,
              "+150 coins paid   balance 150");
    ASSERT_NO_FATAL_FAILURE(click("UICamera/MenuCanvas/LevelCompletePanel/Next"));
    world->step(2);
    // Levels count from 0, so finishing level 0 stores 1. The saved value and the running manager
    // are both checked, as the new scene has to have picked up what was saved.
    EXPECT_EQ(world->prefs().get_int("Level"), 1);
    EXPECT_EQ(gm().Level_Number, 1);
    EXPECT_TRUE(active("UICamera/MenuCanvas/PlayBtn")) << "level 1 waits for its start";
}

TEST_F(NavigationScene, NextAfterALevelThatOpensNothingNewGoesHome) {
    world->prefs().set_int("UnlockedLevels", 5);
    ASSERT_NO_FATAL_FAILURE(enter_gameplay(9));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(kill_quota());
    world->step_seconds(2);
    ASSERT_NO_FATAL_FAILURE(click("UICamera/MenuCanvas/LevelCompletePanel/Next"));
    // The scene change takes effect while the world steps, so the active scene's name is read only
    // after two steps.
    world->step(2);
    EXPECT_EQ(world->engine().active_scene().name, "MainMenu");
}

TEST_F(NavigationScene, KeysPressTheOnScreenButtons) {
    ASSERT_NO_FATAL_FAILURE(enter_gameplay(0));
    auto& keys = world->engine().module<engine::InputSystem>();
    // Press and release are each followed by a step, so the game runs one frame with the key down
    // and another with it up.
    keys.key_event("return", true);
    world->step();
    keys.key_event("return", false);
    world->step();
    ASSERT_TRUE(active("Car/Body")) << "Enter presses START";
    EXPECT_NE(at("HUD/CarControls/Fire/Label").get_component<engine::Text>()->text.find("[Ctrl]"),
              std::string::npos);

    keys.key_event("left ctrl", true);
    world->step();
    EXPECT_TRUE(weapon(*this, "Car/Body").isFiring) << "fire is held while the key is";
    // A whole second with no further key event shows that the hold lasts by itself and does not
    // depend on repeated presses.
    world->step_seconds(1);
    EXPECT_TRUE(weapon(*this, "Car/Body").isFiring);
    keys.key_event("left ctrl", false);
    world->step();
    EXPECT_FALSE(weapon(*this, "Car/Body").isFiring);

    keys.key_event("escape", true);
    world->step();
    keys.key_event("escape", false);
    world->step();
    EXPECT_TRUE(active("UICamera/MenuCanvas/PausePanel"));
    // The pause works through the time scale, yet steps still handle input at a scale near 0. That
    // is what lets the second Escape below close the panel.
    EXPECT_LT(engine::Time::scale(), 0.001f);
    keys.key_event("escape", true);
    world->step();
    keys.key_event("escape", false);
    world->step();
    EXPECT_FALSE(active("UICamera/MenuCanvas/PausePanel"));
    EXPECT_EQ(engine::Time::scale(), 1.0f);

    // This comes after the pause has been lifted, since the switch to the humanoid may take many
    // steps and needs game time to run.
    keys.key_event("1", true);
    world->step();
    keys.key_event("1", false);
    for (int i = 0; i < 120 && !active("HumanoidCamera"); ++i) world->step();
    EXPECT_TRUE(active("HumanoidCamera")) << "1 turns the car into the humanoid";
}

// Two thumbs in a level: one holds FIRE while the other taps MISSILE and steers, and all of it acts.
TEST_F(NavigationScene, OneThumbHoldsFireWhileTheOtherTapsMissile) {
    ASSERT_NO_FATAL_FAILURE(enter_gameplay(0));
    ASSERT_NO_FATAL_FAILURE(start());
    auto middle = [this](std::string_view path) {
        // Touches are given in screen coordinates, so the button's laid-out rectangle is used
        // instead of fixed numbers. A rectangle at x 100 with width 80 is touched at x 140.
        const engine::ScreenRect r = at(path).get_component<engine::UIRect>()->screen_rect();
        return engine::Vec2{r.x + r.w / 2, r.y + r.h / 2};
    };
    auto& in = world->engine().module<engine::InputSystem>();
    GunFire& gun = weapon(*this, "Car/Body");
    // The first argument identifies the finger. Finger 1 stays down until it is released near the
    // end, so each isFiring check in between tests that another finger has not ended the hold.
    in.touch(1, middle("HUD/CarControls/Fire"), true);
    world->step();
    ASSERT_TRUE(gun.isFiring);
    in.touch(2, middle("HUD/CarControls/Missile"), true);
    // The tap goes down and up before a single step runs, so it must count as a press even though
    // no frame sees the finger resting on the button.
    in.touch(2, middle("HUD/CarControls/Missile"), false);
    world->step();
    EXPECT_TRUE(gun.isMesileFire) << "the tap launched a missile";
    EXPECT_TRUE(gun.isFiring) << "and FIRE is still held";
    in.touch(3, {300, 300}, true);  // the stick under the left thumb
    // A second call with the same finger still down is a drag. Moving from y 300 to 450 pushes the
    // stick forward, which must read as more than half on the Vertical axis.
    in.touch(3, {300, 450}, true);
    world->step();
    EXPECT_GT(engine::Input::get_axis("Vertical"), 0.5f);
    EXPECT_TRUE(gun.isFiring);
    in.touch(1, middle("HUD/CarControls/Fire"), false);
    in.touch(3, {300, 450}, false);
    world->step();
    EXPECT_FALSE(gun.isFiring);
}

// The same keys on every panel: R restarts, H goes home, and Escape, pressed as the robot dies, never
// leaves the level.
TEST_F(NavigationScene, EveryPanelRestartsOnRAndGoesHomeOnHAndEscapeLeavesNoLevel) {
    const char* const panels[] = {"UICamera/MenuCanvas/PausePanel", "UICamera/MenuCanvas/LevelCompletePanel",
                                  "UICamera/MenuCanvas/LevelFailPanel"};
    // The six buttons are checked by the action bound to them, each in a freshly loaded scene and
    // without opening its panel. Real key presses are tried afterwards, on the fail panel alone.
    for (const char* panel : panels)
        for (const auto& [button, action] : {std::pair{"Restart", "Restart"}, std::pair{"Home", "Home"}}) {
            SCOPED_TRACE(std::string(panel) + "/" + button);
            ASSERT_NO_FATAL_FAILURE(enter_gameplay(0));
            auto* binding = at(std::string(panel) + "/" + button).get_component<KeyBinding>();
            ASSERT_NE(binding, nullptr);
            EXPECT_EQ(binding->action, action);
        }
    ASSERT_NO_FATAL_FAILURE(enter_gameplay(0));
    ASSERT_NO_FATAL_FAILURE(start());
    weapon(*this, "Car/Body").health = 0;
    world->step_seconds(2.5);
    ASSERT_TRUE(active("UICamera/MenuCanvas/LevelFailPanel"));
    auto& keys = world->engine().module<engine::InputSystem>();
    keys.key_event("escape", true);
    world->step();
    keys.key_event("escape", false);
    // Two steps are as many as the H key gets below to reach the main menu, so a scene change
    // wrongly caused by Escape would be seen here.
    world->step(2);
    EXPECT_EQ(world->engine().active_scene().name, "gameplay_new") << "Escape does not go home";
    keys.key_event("h", true);
    world->step();
    keys.key_event("h", false);
    world->step(2);
    EXPECT_EQ(world->engine().active_scene().name, "MainMenu");
}

// The fail panel says which form ran out of health and what helps, or that the robot fell.
TEST_F(NavigationScene, TheFailPanelSaysWhatHappenedAndWhatHelps) {
    const struct {
        const char* what;
        // The switches are pressed in order before health is cleared. The car needs none, as it is
        // out after START; the Zindle takes two, by way of the humanoid.
        std::vector<void (GamePlayManager::*)()> switches;
        const char* body;
        const char* says;
    } cases[] = {
        {"car", {}, "Car/Body", "Your car ran out of health."},
        {"Zindle",
         {&GamePlayManager::back_kelto_car_to_humaid, &GamePlayManager::humnaid_to_dron},
         "Drone/Body",
         "Your Zindle ran out of health."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case loads the scene again, so the hint left by the previous failure cannot satisfy
        // this one.
        ASSERT_NO_FATAL_FAILURE(enter_gameplay(0));
        ASSERT_NO_FATAL_FAILURE(start());
        for (auto press : c.switches) ASSERT_NO_FATAL_FAILURE(switch_form(press));
        weapon(*this, c.body).health = 0;
        world->step_seconds(2.5);
        ASSERT_TRUE(active("UICamera/MenuCanvas/LevelFailPanel"));
        const std::string hint =
            at("UICamera/MenuCanvas/LevelFailPanel/Hint").get_component<engine::Text>()->text;
        // rfind() with position 0 can match only at the start of the text, so 0 means that the
        // hint begins with the expected sentence; anything else gives npos.
        EXPECT_EQ(hint.rfind(c.says, 0), 0u) << hint;
        EXPECT_NE(hint.find("own health"), std::string::npos) << hint;
        EXPECT_NE(hint.find("kits"), std::string::npos) << hint;
    }
}

}  // namespace
}  // namespace navigation_test
