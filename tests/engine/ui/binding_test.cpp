// Bindings in scene data: they reach the components they name, and a wrong one is reported.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/anim/animator.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "support/world.h"
#include "ui_probes.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::World;
using ui_test::OtherProbe;
using ui_test::Probe;

namespace {

using Events = std::vector<std::string>;

// Press and release each get a step of their own, since a button has to see the pointer down in
// one frame and up in a later one. The pointer is left up, ready for the next click.
void click(World& w, Vec2 p) {
    Input::set_pointer(p, true);
    w.step();
    Input::set_pointer(p, false);
    w.step();
}

// Pixels on the default 1920x1080 screen; the fixture's canvas is 1280x720 reference units.
const Vec2 kStartButton{1100, 540};
// At 1.5 pixels a unit (1920 / 1280) this point is 520, 360 on the canvas.
const Vec2 kStartIcon{780, 540};
const Vec2 kFirePad{1740, 180};
const Vec2 kBareMenuPanel{300, 900};

}  // namespace

TEST(UiBindings, TheFixtureMenuReachesItsTargets) {
    ui_test::register_probes();
    // Each point gets a new world, because the first click hides the menu and nothing would be
    // left to hit for the second point.
    for (const Vec2 where : {kStartButton, kStartIcon}) {
        SCOPED_TRACE(where == kStartIcon ? "through the button's icon" : "on the button");
        World world;
        ASSERT_EQ(world.load_fixture("ui_menu"), "");
        SceneObject* robot = world.find("Robot");
        ASSERT_TRUE(robot);
        auto* probe = robot->get_component<Probe>();
        auto* other = robot->get_component<OtherProbe>();
        auto* animator = robot->get_component<Animator>();

        click(world, kBareMenuPanel);  // the panel's image takes it: nothing under it is reached
        EXPECT_TRUE(probe->calls.empty());

        click(world, where);
        EXPECT_EQ(probe->calls, Events{"Count 7"});
        EXPECT_EQ(other->pings, 1) << "the binding naming its component reached that one";
        EXPECT_EQ(animator->current_state(), "Attention");
        EXPECT_FALSE(world.find("Canvas")->transform().find("Menu Panel")->object().active_self());

        // The same click again is the proof that a hidden menu takes no input: the call count and
        // the pings both stay at one.
        click(world, where);  // the menu is hidden now
        EXPECT_EQ(probe->calls.size(), 1u);
        EXPECT_EQ(other->pings, 1);
    }
}

// Checks the press and the release apart. The press alone must make one call, and the release adds
// three more in a fixed order. An object given as an argument arrives as a reference, which the
// probe writes down as its path.
TEST(UiBindings, TheFixturePadsDownAndUpBindingsCarryTheirArguments) {
    ui_test::register_probes();
    World world;
    ASSERT_EQ(world.load_fixture("ui_menu"), "");
    auto* probe = world.find("Robot")->get_component<Probe>();
    Input::set_pointer(kFirePad, true);
    world.step();
    EXPECT_EQ(probe->calls, Events{"Say down"});
    Input::set_pointer(kFirePad, false);
    world.step();
    EXPECT_EQ(probe->calls, (Events{"Say down", "Say up", "Ping", "Take Canvas/Menu Panel/Start"}));
}

TEST(UiBindings, ACallThatReachesNothingIsLoggedWithTargetAndMethod) {
    ui_test::register_probes();
    World world;
    auto& probe = world.add<Probe>("Robot");
    SceneObject& empty = world.create("Empty");
    SceneObject& gone = world.create("Gone");
    const Ref<SceneObject> robot(probe.object());
    // Taken while the object still exists. After the destroy and the step it points at nothing,
    // and invoking through it has to be reported as a missing target.
    Ref<SceneObject> dangling(gone);
    world.engine().destroy(gone);
    world.step();

    struct Case {
        Binding binding;
        const char* logged;
    };
    // A binding is a target, a component type, a method and an argument. With the type left empty,
    // the method is looked for on the target's components in general. An argument of the wrong
    // kind is reported, not converted: "seven" does not become a number, nor "yes" a true.
    const Case cases[] = {
        {{robot, "", "Jump", {}}, "no component of 'Robot' has a method 'Jump'"},
        {{Ref<SceneObject>(empty), "UiTestProbe", "Count", 1},
         "'Empty' has no UiTestProbe to call 'Count' on"},
        {{robot, "Ghost", "Count", 1}, "no component type 'Ghost' for 'Count'"},
        {{robot, "UiTestProbe", "Jump", {}}, "no method 'Jump' on UiTestProbe of 'Robot'"},
        {{dangling, "", "Count", 1}, "binding to 'Count' has no target"},
        {{robot, "", "Count", std::string("seven")}, "UiTestProbe.Count takes int"},
        {{robot, "", "SetActive", std::string("yes")}, "SetActive on 'Robot' takes true or false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        // Cleared for each case, so that the counts below belong to this one binding: exactly one
        // entry, and no second message beside it.
        world.log().clear();
        c.binding.invoke();
        EXPECT_EQ(world.log().count(c.logged), 1u) << testing::PrintToString(world.log().texts());
        EXPECT_EQ(world.log().entries.size(), 1u);
        // The size check above does not stop the test when it fails, so this guard keeps
        // entries[0] from reading an empty list.
        if (!world.log().entries.empty()) {
            EXPECT_EQ(world.log().entries[0].severity, Severity::error);
        }
    }
    // The bad arguments must have had no effect either: Count never ran, and the robot is still
    // active.
    EXPECT_TRUE(probe.calls.empty());
    EXPECT_TRUE(probe.object().active_self());
}

TEST(UiBindings, ABindingThatCannotBeRightFailsTheLoad) {
    ui_test::register_probes();
    struct Case {
        const char* binding;
        const char* reason;
    };
    // Unlike the bindings above, which fail when invoked, these are refused while the scene is
    // read. Each is put in as the only element of on_click, hence the on_click[0] expected in
    // every message.
    const Case cases[] = {
        {R"({"target": "Robot"})", "a binding needs a method"},
        {R"({"method": "Ping"})", "a binding needs a target"},
        {R"({"target": "Robot", "component": "Ghost", "method": "Ping"})", "no component type 'Ghost'"},
        {R"({"target": "Nobody", "method": "Ping"})", "Nobody"},
        {R"({"target": "Robot", "method": "Ping", "args": 1})", "unknown field"},
        {R"({"target": "Robot", "method": "Ping", "arg": [1, 2]})", "expected an argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding);
        TempDir dir;
        std::ofstream(dir.path() / "menu.json") << R"({"objects": [
            {"name": "Robot", "components": [{"type": "UiTestProbe"}]},
            {"name": "Start", "components": [{"type": "Button", "fields": {"on_click": [)"
                                                << c.binding << "]}}]}]}";
        World world;
        const std::string error = world.engine().load_scene_file(dir.path() / "menu.json").message();
        EXPECT_NE(error.find("object 'Start'"), std::string::npos) << error;
        EXPECT_NE(error.find("on_click[0]"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // One bad binding refuses the whole file, so even the object that carries it is not
        // created.
        EXPECT_EQ(world.find("Start"), nullptr);
    }
}

TEST(UiBindings, CopiesBindToTheCopiedTargetAndKeepNoListeners) {
    ui_test::register_probes();
    World world;
    ASSERT_EQ(world.load_fixture("ui_menu"), "");
    SceneObject* canvas = world.find("Canvas");
    auto* start = canvas->transform().find("Menu Panel/Start")->object().get_component<Button>();
    int heard = 0;
    // A listener is added in code and is not part of the scene data. It is there to show that the
    // copy takes over the bindings but not the listeners.
    start->on_click.add_listener([&] { ++heard; });

    SceneObject* copy = world.engine().instantiate(*canvas);
    auto* copied = copy->transform().find("Menu Panel/Start")->object().get_component<Button>();
    // Has to be an ASSERT, as the checks below read the first and the fourth binding by index.
    ASSERT_EQ(copied->on_click.bindings.size(), 4u);
    EXPECT_EQ(copied->on_click.bindings[0].target.get(), world.find("Robot")) << "outside the copy: kept";
    EXPECT_EQ(copied->on_click.bindings[3].target.get(), &copy->transform().find("Menu Panel")->object())
        << "inside the copy: the copy's own panel";
    EXPECT_EQ(copied->on_click.listener_count(), 0u);

    // Calls the button directly, so neither pointer nor frame is involved. Only the copy's panel
    // may close: had the copied binding kept its old target, the original's panel would be hidden
    // instead.
    copied->click();
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(copy->transform().find("Menu Panel")->object().active_self());
    EXPECT_TRUE(canvas->transform().find("Menu Panel")->object().active_self());
}
