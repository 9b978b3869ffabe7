// The first plays teach by doing, on the shipped gameplay scene: each prompt waits for what it asks and
// goes for good, in order; a lesson done is saved, so a retry goes on where the last try stopped; skip
// saves every lesson; the portal's lesson comes when a portal opens; the texts follow the input in use.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "combat/pickups/Dron_Portal.h"
#include "combat/weapon/GunFire.h"
#include "gameplay/GameManager.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/Tutorial.h"
#include "support/world.h"

using engine::SceneObject;
using engine::Vec3;

namespace {

// Loads the real gameplay scene into a fresh world and watches the tutorial from outside, by the
// name of the prompt that shows and by the key each lesson saves. load() has to come first, since
// it fills world, gm and tutorial; start() then sets the level going, and next_prompt() steps
// until something shows. The tests do a lesson by moving a body, pressing fire or calling a form
// switch, then step the world so that the tutorial can notice.
class TutorialScene : public ::testing::Test {
  protected:
    void load(int level, bool all_done_but_portal = false) {
        world = std::make_unique<testing_support::World>();
        // The save is filled before the scene loads, so whatever reads it while starting finds
        // these values.
        world->prefs().set_int("FirstTime", 1);
        world->prefs().set_int("Level", level);
        // With every other lesson already saved, the portal's is the only one left to show.
        if (all_done_but_portal)
            for (Tutorial::Lesson l : Tutorial::lessons())
                if (l != Tutorial::Lesson::portal) world->prefs().set_int(Tutorial::saved_key(l), 1);
        ASSERT_EQ(world->load_scene("gameplay_new"), "");
        world->step();
        gm = GamePlayManager::GM.get();
        ASSERT_NE(gm, nullptr);
        SceneObject* o = world->find("HUD/Tutorial");
        ASSERT_NE(o, nullptr);
        tutorial = o->get_component<Tutorial>();
        ASSERT_NE(tutorial, nullptr);
    }
    void start() {
        gm->start_game();
        world->step(2);
    }
    // Steps until a prompt shows (past the gap between two), or at most two seconds.
    std::string next_prompt() {
        // A prompt already showing is returned without a single step, so a test must step once
        // after finishing a lesson or it gets the old name back. When nothing comes in 120 steps
        // the result is "", and the caller's comparison fails instead of hanging.
        for (int i = 0; i < 120 && tutorial->showing().empty(); ++i) world->step();
        return tutorial->showing();
    }
    std::string prompt_text() {
        // The name showing() gives is also the name of the prompt's object under HUD/Tutorial, so
        // it completes the path.
        SceneObject* o = world->find("HUD/Tutorial/" + tutorial->showing());
        auto* t = o ? o->get_component<engine::Text>() : nullptr;
        return t ? t->text : "";
    }
    bool saved(Tutorial::Lesson l) { return world->prefs().get_int(Tutorial::saved_key(l)) == 1; }
    // Slot 1 of a form's list is the object that the tests move and, for the car, the one that
    // carries GunFire.
    SceneObject* body(const GamePlayManager::Objects& form) { return form[1].get(); }
    // The three seconds let the switch run its course before the next prompt is asked for.
    void switch_and_wait(void (GamePlayManager::*to)()) {
        (gm->*to)();
        world->step_seconds(3);
    }

    std::unique_ptr<testing_support::World> world;
    GamePlayManager* gm = nullptr;
    Tutorial* tutorial = nullptr;
};

TEST_F(TutorialScene, LevelZeroTeachesEachStepInTurnAndEachPromptGoesOnceDone) {
    load(0);
    EXPECT_EQ(tutorial->showing(), "") << "nothing over the objective panel before START";
    start();
    EXPECT_EQ(next_prompt(), "Move");
    world->step_seconds(2);
    EXPECT_EQ(tutorial->showing(), "Move") << "standing still does not finish it";
    SceneObject* car = body(gm->car_player);
    // The car is set 7 units along z at once instead of being driven; a single step later the
    // lesson must be over.
    car->transform().set_position(car->transform().position() + Vec3{0, 0, 7});
    world->step();
    EXPECT_EQ(tutorial->showing(), "") << "done: it goes at once";
    EXPECT_TRUE(saved(Tutorial::Lesson::move));

    EXPECT_EQ(next_prompt(), "Fire");
    car->get_component<GunFire>()->Pointer_Down();
    // Fire is held over many steps before it is let go, so the lesson sees more than a single
    // press.
    world->step_seconds(0.7);
    car->get_component<GunFire>()->Pointer_Up();

    EXPECT_EQ(next_prompt(), "ToRobot");
    switch_and_wait(&GamePlayManager::back_kelto_car_to_humaid);
    EXPECT_EQ(next_prompt(), "ToZindle");
    switch_and_wait(&GamePlayManager::humnaid_to_dron);

    EXPECT_EQ(next_prompt(), "Landing");
    SceneObject* zindle = body(gm->drown_player);
    // The landing text follows the height: 15 is over the 9 m limit, so it says why turning back
    // must wait, while 4 below is under it and gives leave.
    zindle->transform().set_position(Vec3{0, 15, -40});
    world->step();
    EXPECT_NE(prompt_text().find("only below 9 m"), std::string::npos) << prompt_text();
    zindle->transform().set_position(Vec3{0, 4, -40});
    world->step();
    EXPECT_NE(prompt_text().find("may turn back here"), std::string::npos) << prompt_text();
    // Being low enough does not finish the lesson; the turn back to the robot does.
    EXPECT_EQ(tutorial->showing(), "Landing");
    gm->back_dron_to_humain();
    world->step();

    EXPECT_EQ(next_prompt(), "ToCar");
    switch_and_wait(&GamePlayManager::humnaid_to_kelto_car);
    EXPECT_EQ(next_prompt(), "HealthKit");
    GameManager::healthKitPicked += 1;  // as a kit counts itself when touched
    world->step();
    // Three seconds is longer than next_prompt() ever waits, so a further prompt would have shown
    // by now.
    world->step_seconds(3);
    EXPECT_EQ(tutorial->showing(), "") << "every level-0 lesson is done";
    for (Tutorial::Lesson l : Tutorial::lessons())
        EXPECT_EQ(saved(l), l != Tutorial::Lesson::portal) << Tutorial::saved_key(l);
}

TEST_F(TutorialScene, ARetryGoesOnWhereTheLastTryStoppedAndAPauseHidesThePrompt) {
    load(0);
    // Set after the scene is loaded but before the start, so the tutorial must not settle its list
    // of lessons at load.
    world->prefs().set_int(Tutorial::saved_key(Tutorial::Lesson::move), 1);
    start();
    EXPECT_EQ(next_prompt(), "Fire");
    gm->Pause();
    world->step();
    EXPECT_EQ(tutorial->showing(), "");
    gm->Resume();
    world->step();
    EXPECT_EQ(tutorial->showing(), "Fire");
}

TEST_F(TutorialScene, SkipSavesEveryLessonAndNothingShowsAgain) {
    load(0);
    start();
    EXPECT_EQ(next_prompt(), "Move");
    SceneObject* skip = world->find("HUD/Tutorial/Skip");
    ASSERT_NE(skip, nullptr);
    EXPECT_TRUE(skip->active_in_hierarchy());
    // The click goes through the scene's own button, so its wiring is tested along with the skip.
    skip->get_component<engine::Button>()->click();
    world->step();
    EXPECT_EQ(tutorial->showing(), "");
    EXPECT_FALSE(skip->active_in_hierarchy());
    // The portal's lesson is included, though no portal has opened on this level.
    for (Tutorial::Lesson l : Tutorial::lessons()) EXPECT_TRUE(saved(l)) << Tutorial::saved_key(l);
    world->step_seconds(3);
    EXPECT_EQ(tutorial->showing(), "");
}

TEST_F(TutorialScene, ThePortalLessonComesWhenThePortalOpensAndGoesOnceTheZindlePasses) {
    load(3, true);
    start();
    world->step_seconds(2);
    EXPECT_EQ(tutorial->showing(), "") << "the portal is shut until the ground quota is met";
    gm->dron_array[3]->set_active(true);  // as the ground quota being met shows it
    EXPECT_EQ(next_prompt(), "Portal");
    EXPECT_NE(prompt_text().find("only the Zindle passes"), std::string::npos) << prompt_text();
    for (Dron_Portal* p : world->engine().find_objects_of_type<Dron_Portal>())
        world->engine().destroy(p->object());  // as passing it removes it
    world->step(2);
    EXPECT_TRUE(saved(Tutorial::Lesson::portal));
    // Only the lesson itself must be gone; whether another prompt follows is left open.
    EXPECT_NE(tutorial->showing(), "Portal");
}

TEST_F(TutorialScene, EveryPortalLevelSaysWhenThePortalOpensOnceTheLessonIsDone) {
    load(3, true);
    world->prefs().set_int(Tutorial::saved_key(Tutorial::Lesson::portal), 1);
    start();
    gm->dron_array[3]->set_active(true);
    world->step();
    EXPECT_EQ(tutorial->showing(), "PortalOpen");
    EXPECT_FALSE(tutorial->skip->active_in_hierarchy()) << "a notice, not a lesson";
    // Nobody passes the portal here, so the notice has to go by itself.
    world->step_seconds(6);
    EXPECT_EQ(tutorial->showing(), "");
}

TEST(TutorialTexts, KeyNamesShowForTheKeyboardAndTheButtonsForTouch) {
    testing_support::World world;  // the input map names the keys
    struct Case {
        Tutorial::Lesson lesson;
        const char* keys;   // in the keyboard text
        const char* touch;  // in the touch text
    };
    const Case cases[] = {
        {Tutorial::Lesson::move, "W and S", "left thumb"},
        {Tutorial::Lesson::fire, "FIRE [Ctrl]", "Hold FIRE to shoot"},
        {Tutorial::Lesson::to_robot, "Press ROBOT [1]", "Tap ROBOT to"},
        {Tutorial::Lesson::to_zindle, "Press ZINDLE [3]", "Tap ZINDLE to"},
        {Tutorial::Lesson::to_car, "Press CAR [2]", "Tap CAR to"},
        {Tutorial::Lesson::portal, "ZINDLE [3]", "Tap ZINDLE and"},
    };
    for (const Case& c : cases) {
        // The second argument picks the text, false for the keyboard and true for touch; the rest
        // is the same in both calls.
        const std::string keys = Tutorial::prompt_text(c.lesson, false, false, 0, 9);
        const std::string touch = Tutorial::prompt_text(c.lesson, true, false, 0, 9);
        EXPECT_NE(keys.find(c.keys), std::string::npos) << keys;
        EXPECT_NE(touch.find(c.touch), std::string::npos) << touch;
        // Key names stand in square brackets, so one opening bracket is enough to show that a key
        // got into the touch text.
        EXPECT_EQ(touch.find('['), std::string::npos) << "no key names after a touch: " << touch;
    }
    // A height of 14.2 is over the limit of 9, so the text has to tell how to sink.
    EXPECT_NE(Tutorial::prompt_text(Tutorial::Lesson::landing, false, true, 14.2f, 9).find("[Shift] to sink"),
              std::string::npos);
    EXPECT_NE(
        Tutorial::prompt_text(Tutorial::Lesson::landing, true, true, 14.2f, 9).find("Hold DOWN to sink"),
        std::string::npos);
}

}  // namespace
