// The on-screen stick reads 0 at rest and inside its dead zone, ±1 at its edge and beyond, and springs
// back when let go; pointer input reaches it through the UI.
#include "platform/controllers/joystick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/input/input_system.h"
#include "engine/ui/ui_system.h"
#include "scripted_input.h"

using namespace engine;
using controllers_test::ControllerTest;
using platform::Joystick;

namespace {

class JoystickTest : public ControllerTest {
  protected:
    // A 200-unit stick in the middle of a 1920 x 1080 canvas with a 40-unit handle on it.
    void SetUp() override {
        ControllerTest::SetUp();
        SceneObject& canvas = world.create("Canvas");
        canvas.add_component<Canvas>();
        SceneObject& pad = world.create("Joystick", &canvas);
        pad.add_component<UIRect>().size = {200, 200};
        SceneObject& knob = world.create("Handle", &pad);
        handle = &knob.add_component<UIRect>();
        handle->size = {40, 40};
        stick = &pad.add_component<Joystick>();
        stick->handle = Ref<UIRect>(handle);
        stick->dead_zone = 0.2f;
        world.step();
    }
    Vec2 middle() { return world.engine().module<UiSystem>().screen_size * 0.5f; }

    void press(const Vec2& p) {
        Input::set_pointer(p, true);
        world.step();
    }
    void let_go(const Vec2& p) {
        Input::set_pointer(p, false);
        world.step();
    }

    Joystick* stick = nullptr;
    UIRect* handle = nullptr;
};

}  // namespace

TEST_F(JoystickTest, ValuesFollowThePointerFromTheRestPoint) {
    struct Case {
        const char* what;
        Vec2 from_rest;  // pixels; the stick's radius is 100
        float h, v;
    };
    const Case cases[] = {
        {"right edge", {100, 0}, 1, 0},
        {"left edge", {-100, 0}, -1, 0},
        {"top edge", {0, 100}, 0, 1},
        {"bottom edge", {0, -100}, 0, -1},
        {"past the edge, still on the stick's rect corner", {99, 99}, 0.7071f, 0.7071f},
        {"inside the dead zone", {12, -9}, 0, 0},
        {"on the rest point", {0, 0}, 0, 0},
        {"halfway: the dead zone is taken off", {50, 0}, 0.375f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press(middle() + c.from_rest);
        EXPECT_TRUE(stick->dragging());
        EXPECT_NEAR(stick->horizontal(), c.h, 1e-3f);
        EXPECT_NEAR(stick->vertical(), c.v, 1e-3f);
        let_go(middle() + c.from_rest);
        EXPECT_EQ(stick->horizontal(), 0);
        EXPECT_EQ(stick->vertical(), 0);
    }
}

TEST_F(JoystickTest, AtRestAndAfterReleaseItReadsZeroAndTheHandleIsBackHome) {
    EXPECT_EQ(stick->horizontal(), 0);
    EXPECT_EQ(stick->vertical(), 0);
    EXPECT_FALSE(stick->dragging());

    // Touch near the middle, then drag far past the edge: full input, handle held at the range.
    press(middle() + Vec2{5, 5});
    Input::set_pointer(middle() + Vec2{400, 0}, true);
    world.step();
    EXPECT_NEAR(stick->horizontal(), 1, 1e-4f);
    EXPECT_NEAR(stick->vertical(), 0, 1e-4f);
    EXPECT_NEAR(handle->offset.x, 100, 1e-3f);
    EXPECT_NEAR(handle->offset.y, 0, 1e-3f);

    // Released far from the stick: the up still comes back to it.
    let_go(middle() + Vec2{600, 300});
    EXPECT_FALSE(stick->dragging());
    EXPECT_EQ(stick->horizontal(), 0);
    EXPECT_EQ(handle->offset, Vec2(0, 0));
}

TEST_F(JoystickTest, APressOffTheStickDoesNotMoveIt) {
    press(middle() + Vec2{300, 0});  // outside the 200-pixel rect
    EXPECT_FALSE(stick->dragging());
    EXPECT_EQ(stick->horizontal(), 0);
    Input::set_pointer(middle(), true);  // sliding onto it without a new press
    world.step();
    EXPECT_EQ(stick->horizontal(), 0);
}

TEST_F(JoystickTest, TheRangeScalesWithTheScreen) {
    world.engine().module<UiSystem>().screen_size = {960, 540};  // half size: radius 50 pixels
    press(middle() + Vec2{0, -50});
    EXPECT_NEAR(stick->vertical(), -1, 1e-4f);
    EXPECT_NEAR(handle->offset.y, -100, 1e-3f);  // in canvas units, as the offset is
    let_go(middle());

    stick->handle_range = 0.5f;  // full input halfway to the edge
    press(middle() + Vec2{25, 0});
    EXPECT_NEAR(stick->horizontal(), 1, 1e-4f);
}

TEST_F(JoystickTest, DisablingMidDragLetsGo) {
    press(middle() + Vec2{100, 0});
    ASSERT_EQ(stick->horizontal(), 1);
    stick->set_enabled(false);
    EXPECT_EQ(stick->horizontal(), 0);
    EXPECT_EQ(handle->offset, Vec2(0, 0));
    // Hidden mid-drag and shown again after the pointer was lifted: nothing is left held.
    stick->set_enabled(true);
    press(middle() + Vec2{-100, 0});
    stick->object().set_active(false);
    Input::set_pointer(middle(), false);
    world.step();
    stick->object().set_active(true);
    world.step();
    EXPECT_FALSE(stick->dragging());
    EXPECT_EQ(stick->horizontal(), 0);
}

TEST_F(JoystickTest, SetValuesHoldsUntilADragOrARelease) {
    struct Case {
        float h, v, want_h, want_v;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{0.5f, -0.25f, 0.5f, -0.25f}, Case{3, -7, 1, -1}, Case{nan, 1, 0, 1}}) {
        stick->set_values(c.h, c.v);
        world.step(3);
        EXPECT_EQ(stick->horizontal(), c.want_h);
        EXPECT_EQ(stick->vertical(), c.want_v);
    }
    press(middle() + Vec2{-100, 0});
    EXPECT_NEAR(stick->horizontal(), -1, 1e-4f);
    EXPECT_NEAR(stick->vertical(), 0, 1e-4f);
    let_go(middle());
    EXPECT_EQ(stick->vertical(), 0);
}

TEST_F(JoystickTest, MakesItsOwnRectWhenTheObjectHasNone) {
    SceneObject& canvas = *world.find("Canvas");
    SceneObject& bare = world.create("Bare", &canvas);
    bare.add_component<Joystick>();
    EXPECT_NE(bare.get_component<UIRect>(), nullptr);
}

// The stick follows the finger that took it, not the one that came down first on another button.
TEST_F(JoystickTest, TheStickFollowsItsOwnFingerBesideOneHoldingAButton) {
    SceneObject& gas = world.create("Gas", stick->object().parent());
    gas.add_component<UIRect>().offset = {700, -300};
    gas.add_component<PointerEvents>();
    world.step();
    auto& in = world.engine().module<InputSystem>();
    const Vec2 on_gas = middle() + Vec2{700, -300};
    in.touch(1, on_gas, true);
    world.step();
    in.touch(2, middle(), true);
    world.step();
    in.touch(2, middle() + Vec2{0, 100}, true);
    in.touch(1, on_gas + Vec2{10, 0}, true);
    world.step();
    EXPECT_TRUE(stick->dragging());
    EXPECT_NEAR(stick->horizontal(), 0, 1e-3f);
    EXPECT_NEAR(stick->vertical(), 1, 1e-3f);
    in.touch(2, middle() + Vec2{0, 100}, false);
    world.step();
    EXPECT_FALSE(stick->dragging()) << "its finger lifted while the other still holds";
    in.touch(1, on_gas, false);
    world.step();
}
