// The HUD of the shipped gameplay scene shows every form's own health together, the form that is out
// picked out, and a switch button that cannot be used now says why and takes no press.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "combat/weapon/GunFire.h"
#include "gameplay/FormHealthHud.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/SwitchButtons.h"
#include "gameplay/Tutorial.h"
#include "support/world.h"

using engine::SceneObject;
using engine::Vec3;

namespace {

// Each test gets a fresh world with the shipped gameplay scene loaded and already started. The
// `gm` pointer is not owned: it points into the scene that `world` holds.
class HudForms : public ::testing::Test {
  protected:
    void SetUp() override {
        world = std::make_unique<testing_support::World>();
        world->prefs().set_int("FirstTime", 1);
        // Every lesson's key is saved before the load, so that the scene finds them set from its
        // first frame.
        for (Tutorial::Lesson l : Tutorial::lessons()) world->prefs().set_int(Tutorial::saved_key(l), 1);
        ASSERT_EQ(world->load_scene("gameplay_new"), "");
        world->step();
        gm = GamePlayManager::GM.get();
        gm->start_game();
        world->step(2);
    }
    // Gives "(none)" both for an object that is not found and for one without a Text, so a check
    // can also ask for a read-out that is hidden.
    std::string text(const std::string& path) {
        SceneObject* o = world->find(path);
        auto* t = o ? o->get_component<engine::Text>() : nullptr;
        return t ? t->text : "(none)";
    }
    // Entry 1 of a form's objects is the body that carries the weapon and its health; the form
    // must have at least two entries.
    GunFire* gun(const GamePlayManager::Objects& form) { return form[1]->get_component<GunFire>(); }
    std::unique_ptr<testing_support::World> world;
    GamePlayManager* gm = nullptr;
};

TEST_F(HudForms, EveryFormsHealthShowsTogetherWithTheOneOutPickedOut) {
    gun(gm->car_player)->health = 40;
    // A half tells rounding from truncation: 72.5 has to show as 73.
    gun(gm->drown_player)->health = 72.5f;
    world->step();
    EXPECT_EQ(text("HUD/FormHealth/Robot"), "ROBOT 100");
    EXPECT_EQ(text("HUD/FormHealth/Car"), "CAR 40");
    EXPECT_EQ(text("HUD/FormHealth/Zindle"), "ZINDLE 73");
    auto* hud = world->find("HUD")->get_component<FormHealthHud>();
    EXPECT_EQ(world->find("HUD/FormHealth/Car")->get_component<engine::Text>()->color, hud->out_color);
    EXPECT_EQ(world->find("HUD/FormHealth/Zindle")->get_component<engine::Text>()->color, hud->other_color);
    EXPECT_FLOAT_EQ(world->find("HUD/FormHealth/Car/Bar")->get_component<engine::Image>()->fill_amount, 0.4f);
}

TEST_F(HudForms, TheZindlesWayBackSaysWhyItIsShutAboveItsLandingHeightAndTakesNoPress) {
    gm->come_out_flying();
    world->step();
    SceneObject* zindle = gm->drown_player[1].get();
    // 15 m is above the landing height of 9 m, so the way back has to be refused.
    zindle->transform().set_position(Vec3{0, 15, -40});
    world->step(2);
    SceneObject* button = world->find("HUD/DroneControls/ToHumanoid");
    ASSERT_NE(button, nullptr);
    auto* b = button->get_component<engine::Button>();
    EXPECT_FALSE(b->interactable);
    EXPECT_EQ(text("HUD/DroneControls/ToHumanoid/Reason"), "below 9 m only\nnow 15 m");
    EXPECT_LT(button->get_component<engine::Image>()->color.a, 0.5f) << "dimmed";
    b->click();
    world->step();
    EXPECT_EQ(gm->body_out(), zindle) << "a refused press changes nothing";

    zindle->transform().set_position(Vec3{0, 4, -40});
    world->step(2);
    EXPECT_TRUE(b->interactable);
    EXPECT_EQ(text("HUD/DroneControls/ToHumanoid/Reason"), "(none)") << "hidden once the switch may be made";
    EXPECT_FLOAT_EQ(button->get_component<engine::Image>()->color.a, 1.0f);
}

// Reads the refusal text straight from its inputs, without a scene. A missing form outranks the
// height: at 21.4 m over a limit of 9 the text still says there is no car. A landing height of -1
// sets no limit, as height 0 lies above it and is not refused. The limit itself is already too
// high: 8.6 passes, 9 is refused, and 21.4 is shown as 21.
TEST(SwitchReasons, EachRefusalSaysWhatStopsIt) {
    struct Case {
        bool available;
        float height, landing;
        const char* why;
    };
    const Case cases[] = {
        {true, 0, -1, ""},
        {false, 0, -1, "no car on this level"},
        {true, 8.6f, 9, ""},
        {true, 9, 9, "below 9 m only\nnow 9 m"},
        {true, 21.4f, 9, "below 9 m only\nnow 21 m"},
        {false, 21.4f, 9, "no car on this level"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SwitchButtons::reason(c.available, "car", c.height, c.landing), c.why) << c.height;
}

}  // namespace
