// A key presses its on-screen button as a finger would, and not while the object that blocks it is shown.
#include <gtest/gtest.h>

#include "controls/KeyBinding.h"
#include "engine/input/input_system.h"
#include "support/world.h"

using namespace engine;

namespace {

// Sets up a button whose clicks, downs and ups are counted, bound to the "Pause" action and
// blocked by a second object. The tests show or hide the blocker, send the escape key through the
// input system and compare the counters or the label.
struct Rig {
    // Must stay the first member: the blocker and the button are created from it, and members are
    // initialised in declaration order.
    testing_support::World world;
    SceneObject& blocker = world.create("Dialog");
    SceneObject& button = world.create("PauseBtn");
    int clicks = 0, downs = 0, ups = 0;

    Rig() {
        // The listeners hold this pointer, so a Rig must stay where it was built.
        button.add_component<Button>().on_click.add_listener([this] { ++clicks; });
        auto& hold = button.add_component<PointerEvents>();
        hold.on_down.add_listener([this] { ++downs; });
        hold.on_up.add_listener([this] { ++ups; });
        auto& binding = button.add_component<KeyBinding>();
        binding.action = "Pause";
        binding.blocked_by = Ref<SceneObject>(&blocker);
        world.step();
    }
    void key(bool down) {
        world.engine().module<InputSystem>().key_event("escape", down);
        // The event takes effect during a step, so press and release each get their own.
        world.step();
    }
};

TEST(KeyBinding, PressesItsButtonOnlyWhileTheBlockingObjectIsHidden) {
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "blocked" : "free");
        Rig rig;
        rig.blocker.set_active(blocked);
        rig.key(true);
        rig.key(false);
        EXPECT_EQ(rig.clicks, blocked ? 0 : 1);
        EXPECT_EQ(rig.downs, blocked ? 0 : 1);
        EXPECT_EQ(rig.ups, blocked ? 0 : 1);
    }
}

TEST(KeyBinding, AHeldKeyLetsGoWhenTheBlockingObjectComesUp) {
    Rig rig;
    rig.blocker.set_active(false);
    rig.key(true);
    ASSERT_EQ(rig.downs, 1);
    rig.blocker.set_active(true);
    rig.world.step();
    EXPECT_EQ(rig.ups, 1) << "the hold-button is released, as a lifted finger would be";
    // The real key comes up after the forced release and must not count as a second one.
    rig.key(false);
    EXPECT_EQ(rig.ups, 1);
}

TEST(KeyBinding, TheKeyShowsOnTheLabelOnlyWhileTheKeyboardIsInUse) {
    Rig rig;
    SceneObject& text = rig.world.create("Label", &rig.button);
    auto& label = text.add_component<Text>();
    label.text = "PAUSE";
    auto& binding = *rig.button.get_component<KeyBinding>();
    binding.label = Ref<Text>(&label);
    // The constructor has already stepped the world, before there was a label, so start() is
    // called by hand to write the key on it.
    binding.start();
    EXPECT_EQ(label.text, "PAUSE\n[Esc]");
    InputSystem& in = rig.world.engine().module<InputSystem>();
    in.touch(1, {5, 5}, true);
    in.touch(1, {5, 5}, false);
    rig.world.step();
    EXPECT_EQ(label.text, "PAUSE") << "a touch hides the key";
    rig.key(true);
    EXPECT_EQ(label.text, "PAUSE\n[Esc]") << "a key press brings it back";
}

}  // namespace
