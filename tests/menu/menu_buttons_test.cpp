// The menu's desktop buttons: a locked level says why and shakes, the story can be opened, Quit ends the
// game, and Escape goes back from a panel.
#include "controls/MenuActions.h"
#include "engine/input/input_system.h"
#include "menu_world.h"

namespace menu_test {
namespace {

// As the pointer delivers a click: to every handler on the element, usable or not.
void press(engine::SceneObject& o) {
    for (const auto& c : o.components())
        if (auto* h = dynamic_cast<engine::PointerHandler*>(c.get()); h && c->is_live()) {
            h->on_pointer_down();
            h->on_pointer_up();
            h->on_pointer_click();
        }
}

TEST_F(MenuTest, ALockedLevelShakesAndSaysWhatOpensItButDoesNotOpen) {
    open("MainMenu");
    click("Canvas/MainPanel/Play");
    world->step();
    ASSERT_FALSE(usable("Canvas/LevelSelection/Level 3"));
    const engine::Vec2 home = component<engine::UIRect>("Canvas/LevelSelection/Level 3").offset;
    press(object("Canvas/LevelSelection/Level 3"));
    world->step(3);
    EXPECT_NE(component<engine::UIRect>("Canvas/LevelSelection/Level 3").offset.x, home.x) << "it shakes";
    EXPECT_EQ(text("Canvas/LevelSelection/LockMessage"), "Level 4 is locked: complete level 3 to open it");
    world->step_seconds(0.5);
    EXPECT_EQ(component<engine::UIRect>("Canvas/LevelSelection/Level 3").offset.x, home.x) << "and settles";
    world->step_seconds(1.6);
    EXPECT_EQ(text("Canvas/LevelSelection/LockMessage"), "");
    EXPECT_EQ(world->engine().active_scene().name, "MainMenu");

    // An open level says nothing of the sort.
    press(object("Canvas/LevelSelection/Level 0"));
    world->step();
    EXPECT_EQ(world->engine().active_scene().name, "gameplay_new");
}

TEST_F(MenuTest, TheStoryOpensFromTheMenuAndQuitEndsTheGame) {
    open("MainMenu");
    click("Canvas/MainPanel/Story");
    world->step();
    EXPECT_EQ(world->engine().active_scene().name, "Story");
    open("MainMenu");
    EXPECT_FALSE(world->engine().app().quit_requested());
    click("Canvas/MainPanel/Quit");
    EXPECT_TRUE(world->engine().app().quit_requested());
}

TEST_F(MenuTest, EscapeGoesBackFromTheLevelSelection) {
    open("MainMenu");
    click("Canvas/MainPanel/Play");
    world->step();
    ASSERT_TRUE(active("Canvas/LevelSelection"));
    auto& keys = world->engine().module<engine::InputSystem>();
    keys.key_event("escape", true);
    world->step();
    keys.key_event("escape", false);
    world->step();
    EXPECT_FALSE(active("Canvas/LevelSelection"));
    EXPECT_TRUE(active("Canvas/MainPanel"));
}

}  // namespace
}  // namespace menu_test
