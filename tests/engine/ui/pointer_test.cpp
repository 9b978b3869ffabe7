// Pointer input reaching UI elements: usable flag, down/up bindings, and only the topmost element.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/audio/audio.h"
#include "engine/audio/audio_system.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "support/world.h"
#include "ui_probes.h"

using namespace engine;
using testing_support::World;
using ui_test::Pad;
using ui_test::Probe;

namespace {

using Events = std::vector<std::string>;

// The canvas keeps the component's default reference size, so a test that needs another one sets
// it on the returned object's Canvas afterwards. Only the camera-mode cases pass a camera;
// otherwise the reference is built from a null pointer.
SceneObject& make_canvas(World& w, const std::string& name, CanvasMode mode = CanvasMode::screen_overlay,
                         int sort_order = 0, Camera* camera = nullptr) {
    SceneObject& o = w.create(name);
    auto& c = o.add_component<Canvas>();
    c.render_mode = mode;
    c.sort_order = sort_order;
    c.camera = Ref<Camera>(camera);
    return o;
}

// A child of `parent` with a rect centred at `centre` (reference units from the parent's centre).
template <class T>
T& element(World& w, SceneObject& parent, const std::string& name, Vec2 centre, Vec2 size = {200, 100}) {
    // Parenting decides two things here: the rect is laid out inside the parent's rect, and
    // siblings made later lie on top of earlier ones. The order of element calls in a test is
    // therefore part of its setup.
    SceneObject& o = w.create(name, &parent);
    auto& r = o.add_component<UIRect>();
    r.offset = centre;
    r.size = size;
    // Returns the component, not the object; tests that need the object, for example to nest
    // another element or deactivate it, go through its object().
    return o.add_component<T>();
}

// Screen pixels of a point given from the screen's centre (the canvas reference is the 1920x1080 screen).
Vec2 at(Vec2 from_centre) {
    // Y grows upwards, so at({300, 0}) is pixel (1260, 540) and at({600, -300}) is (1560, 240), in
    // the lower right. The sum is right only while the screen is 1920x1080; tests that change the
    // screen size pass pixels directly.
    return Vec2{960, 540} + from_centre;
}

// Setting the pointer only records input. The step runs the frame that turns it into element
// events, so expectations belong after the step.
void press(World& w, Vec2 p) {
    Input::set_pointer(p, true);
    w.step();
}
void release(World& w, Vec2 p) {
    Input::set_pointer(p, false);
    w.step();
}
// Takes two frames: the press is handled in the first, the release and the resulting click in the
// second.
void click(World& w, Vec2 p) {
    press(w, p);
    release(w, p);
}

// Depth ranks the canvases drawn through cameras: the one with the higher value ends up on top.
Camera& camera(World& w, const std::string& name, float depth) {
    auto& c = w.add<Camera>(name);
    c.depth = depth;
    return c;
}

}  // namespace

// Checks both ways into a button, a pointer click and a direct call to click(), because each has
// to respect the usable state by itself.
TEST(Button, AnUnusableButtonIgnoresClicks) {
    ui_test::register_probes();
    World world;
    SceneObject& canvas = make_canvas(world, "Canvas");
    auto& probe = world.add<Probe>("Robot");
    auto& button = element<Button>(world, canvas, "Start", {0, 0});
    // The binding's target is the probe's object, and the last two values are the method to call
    // and its argument. The probe logs the call as "Count 1".
    button.on_click.bindings.push_back(Binding{Ref<SceneObject>(probe.object()), "", "Count", 1});
    Events order;
    // The listener writes down how many calls the probe had already logged. If it ran before the
    // binding, the text would end in 0 instead of 1.
    button.on_click.add_listener(
        [&] { order.push_back("listener after " + std::to_string(probe.calls.size())); });

    button.interactable = false;
    click(world, at({0, 0}));
    button.click();
    EXPECT_TRUE(probe.calls.empty());
    EXPECT_TRUE(order.empty());

    // One entry in each log also shows that the two ignored attempts were dropped, not kept until
    // the button became usable.
    button.interactable = true;
    click(world, at({0, 0}));
    EXPECT_EQ(probe.calls, Events{"Count 1"});
    EXPECT_EQ(order, Events{"listener after 1"}) << "bindings run first, then listeners";

    // interactable is still true here, so the disabled component alone has to stop the call; the
    // count stays at the 1 reached above.
    button.set_enabled(false);  // a switched-off button is not usable either
    button.click();
    EXPECT_EQ(probe.calls.size(), 1u);
}

TEST(PointerEvents, DownAndUpBindingsCallTheirMethodsWithTheirArguments) {
    ui_test::register_probes();
    World world;
    SceneObject& canvas = make_canvas(world, "Canvas");
    auto& probe = world.add<Probe>("Robot");
    // Centred 300 to the right with the default 200x100 size, the pad spans x 1160..1360 and y
    // 490..590 on screen, so a press at (1260, 540) lands in its middle.
    auto& pad = element<PointerEvents>(world, canvas, "Fire", {300, 0});
    const Ref<SceneObject> robot(probe.object());
    // The bindings of one event run in list order, and each carries an argument of its own type: a
    // number, a string and, in on_up, an object reference.
    pad.on_down.bindings = {Binding{robot, "", "Count", 3},
                            Binding{robot, "UiTestProbe", "Say", std::string("held")}};
    // The object argument reaches the probe as a live object, which it logs by its path in the
    // scene, hence "Take Canvas/Fire".
    pad.on_up.bindings = {Binding{robot, "", "Say", std::string("let go")},
                          Binding{robot, "", "Take", Ref<SceneObject>(pad.object())}};

    press(world, at({300, 0}));
    // The parentheses around Events{...} are needed: the preprocessor would otherwise split the
    // macro's arguments at the comma inside the braces.
    EXPECT_EQ(probe.calls, (Events{"Count 3", "Say held"}));
    world.step(5);  // held: nothing more
    EXPECT_EQ(probe.calls.size(), 2u);
    release(world, at({300, 0}));
    EXPECT_EQ(probe.calls, (Events{"Count 3", "Say held", "Say let go", "Take Canvas/Fire"}));
}

TEST(UiSystem, AClickReachesOnlyTheTopmostElementUnderThePointer) {
    ui_test::register_probes();
    struct Case {
        const char* what;
        // Builds two overlapping pads; returns {the one on top, the one below}.
        std::function<std::pair<Pad*, Pad*>(World&)> build;
    };
    // Each builder makes its scene in a fresh World, and most set a weaker rule against the
    // expected one, so a case passes only if the rules are applied in the right order of
    // precedence.
    const Case cases[] = {
        {"later sibling over earlier",
         [](World& w) {
             SceneObject& c = make_canvas(w, "Canvas");
             Pad& below = element<Pad>(w, c, "A", {0, 0});
             // B covers -50..150 by -30..70 and A covers -100..100 by -50..50 around the centre,
             // so the click at (10, 5) lies in both.
             Pad& above = element<Pad>(w, c, "B", {50, 20});
             return std::pair{&above, &below};
         }},
        {"child over its parent",
         [](World& w) {
             SceneObject& c = make_canvas(w, "Canvas");
             Pad& below = element<Pad>(w, c, "Panel", {0, 0}, {800, 600});
             Pad& above = element<Pad>(w, below.object(), "Inner", {0, 0});
             return std::pair{&above, &below};
         }},
        {"higher sort order over a later canvas",
         [](World& w) {
             // Top is created first, so by creation order alone Low would cover it. Sort order 5
             // against 0 has to decide.
             SceneObject& top = make_canvas(w, "Top", CanvasMode::screen_overlay, 5);
             SceneObject& low = make_canvas(w, "Low", CanvasMode::screen_overlay, 0);
             Pad& above = element<Pad>(w, top, "A", {0, 0});
             Pad& below = element<Pad>(w, low, "B", {0, 0});
             return std::pair{&above, &below};
         }},
        {"overlay over a camera canvas",
         [](World& w) {
             Camera& cam = camera(w, "Cam", 10);
             // The overlay has the lower sort order, -5 against 50, and is created first. It wins
             // only if the canvas mode is compared before either of those.
             SceneObject& overlay = make_canvas(w, "Overlay", CanvasMode::screen_overlay, -5);
             SceneObject& world_ui = make_canvas(w, "World UI", CanvasMode::camera, 50, &cam);
             Pad& above = element<Pad>(w, overlay, "A", {0, 0});
             Pad& below = element<Pad>(w, world_ui, "B", {0, 0});
             return std::pair{&above, &below};
         }},
        {"camera canvas of the deeper camera",
         [](World& w) {
             // Near wins by depth 2 against 1 although its canvas has sort order 0 against 9 and
             // is created earlier, so camera depth is compared before sort order.
             Camera& near = camera(w, "Near", 2);
             Camera& far = camera(w, "Far", 1);
             SceneObject& a = make_canvas(w, "A UI", CanvasMode::camera, 0, &near);
             SceneObject& b = make_canvas(w, "B UI", CanvasMode::camera, 9, &far);
             Pad& above = element<Pad>(w, a, "A", {0, 0});
             Pad& below = element<Pad>(w, b, "B", {0, 0});
             return std::pair{&above, &below};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        auto [above, below] = c.build(world);
        // The point is a little off centre but inside both elements in every case, so the lower
        // one stays silent because it is covered and not because it was missed.
        click(world, at({10, 5}));
        EXPECT_EQ(above->events, (Events{"down", "up", "click"}));
        EXPECT_TRUE(below->events.empty());
    }
}

// A spans -400..-200 and B 200..400 from the centre, so the drag leaves one completely before it
// enters the other. The events are read only after the release, so the test does not fix the frame
// in which A hears its up.
TEST(UiSystem, AClickNeedsTheReleaseOverTheElementThatWasPressed) {
    ui_test::register_probes();
    World world;
    SceneObject& canvas = make_canvas(world, "Canvas");
    Pad& a = element<Pad>(world, canvas, "A", {-300, 0});
    Pad& b = element<Pad>(world, canvas, "B", {300, 0});
    press(world, at({-300, 0}));
    Input::set_pointer(at({300, 0}), true);  // dragged over B
    world.step();
    release(world, at({300, 0}));
    EXPECT_EQ(a.events, (Events{"down", "up"})) << "the up goes where the down went";
    EXPECT_TRUE(b.events.empty());

    // Pixel (1860, 1040) is still on the screen but outside both pads; the counts must stay as
    // they were.
    click(world, at({900, 500}));  // over nothing
    EXPECT_EQ(a.events.size(), 2u);
    EXPECT_TRUE(b.events.empty());
}

TEST(UiSystem, AnImageOverAButtonSwallowsThePointerUnlessItIsNoRaycastTarget) {
    ui_test::register_probes();
    World world;
    SceneObject& canvas = make_canvas(world, "Canvas");
    Pad& pad = element<Pad>(world, canvas, "Pad", {0, 0});
    // Made after the pad and as large as the screen, the cover lies on top of it everywhere. It
    // has no handlers, yet being a raycast target is enough to stop the pointer.
    Image& cover = element<Image>(world, canvas, "Cover", {0, 0}, {1920, 1080});
    click(world, at({0, 0}));
    EXPECT_TRUE(pad.events.empty());

    cover.raycast_target = false;
    click(world, at({0, 0}));
    EXPECT_EQ(pad.events, (Events{"down", "up", "click"}));

    // The pad keeps appending to its events, so they are cleared before the next click. Turning
    // raycast_target back on leaves the inactive object as the only reason the pointer gets
    // through.
    pad.events.clear();
    cover.raycast_target = true;
    cover.object().set_active(false);
    click(world, at({0, 0}));
    EXPECT_EQ(pad.events, (Events{"down", "up", "click"})) << "an inactive cover hides nothing";
}

// Both changes arrive before a single step, and the pointer ends up released. Looking only at the
// state at the start of the frame would miss the tap, so the press in between has to be
// remembered.
TEST(UiSystem, ATapBetweenTwoFramesIsStillAClick) {
    ui_test::register_probes();
    World world;
    SceneObject& canvas = make_canvas(world, "Canvas");
    Pad& pad = element<Pad>(world, canvas, "Pad", {0, 0});
    world.step();
    Input::set_pointer(at({0, 0}), true);
    Input::set_pointer(at({0, 0}), false);
    world.step();
    EXPECT_EQ(pad.events, (Events{"down", "up", "click"}));
}

TEST(UiSystem, HitTestingUsesTheScreenSizeTheWindowSets) {
    ui_test::register_probes();
    World world;
    SceneObject& canvas = make_canvas(world, "Canvas");
    // With a 1280x720 reference on a 640x360 screen the scale is 0.5: the offset of 200 becomes
    // 100 pixels and the size of 100 becomes 50, so the pad spans x 395..445 and y 155..205. The
    // click at 420 hits and the one at 520 misses.
    canvas.get_component<Canvas>()->reference_size = {1280, 720};
    Pad& pad = element<Pad>(world, canvas, "Pad", {200, 0}, {100, 100});
    world.engine().module<UiSystem>().screen_size = {640, 360};  // half the reference: pixels are halved
    click(world, {320 + 100, 180});
    EXPECT_EQ(pad.events, (Events{"down", "up", "click"}));
    pad.events.clear();
    click(world, {320 + 200, 180});  // where it would be at full size
    EXPECT_TRUE(pad.events.empty());
}

TEST(UiSystem, AClickMayStartAnEngineModuleForTheFirstTime) {
    World world;
    SceneObject& canvas = make_canvas(world, "Canvas");
    auto& button = element<Button>(world, canvas, "Beep", {0, 0});
    // The listener runs in the middle of a frame. Adding the source there makes the engine add a
    // module while that frame is still being processed.
    button.on_click.add_listener([&] {
        auto& s = world.create("Speaker").add_component<AudioSource>();  // the first source starts audio
        s.play_one_shot(std::make_shared<AudioClip>());
    });
    // find_module returns null for a module that has not started. Checking this before the click
    // proves that the click started the audio system and not the setup.
    ASSERT_EQ(world.engine().find_module<AudioSystem>(), nullptr);
    click(world, at({0, 0}));
    ASSERT_NE(world.engine().find_module<AudioSystem>(), nullptr);
    // One recorded event means that the listener ran once and that the new module already took the
    // sound played within the same callback.
    EXPECT_EQ(AudioRecorder::of(world.engine()).events().size(), 1u);
    world.step(3);  // and the frame goes on through the grown list of modules
}

// A window resized from 1280x720 to 1920x1080: a button anchored to the lower-right corner is where
// the new layout draws it, and the place it had before hits nothing.
TEST(UiSystem, AfterAResizeThePointerHitsWhatTheNewLayoutShows) {
    World world;
    SceneObject& canvas = make_canvas(world, "Canvas");
    Pad& pad = element<Pad>(world, canvas, "Corner", {0, 0}, {200, 100});
    auto* rect = pad.object().get_component<UIRect>();
    // Y grows upwards, so anchor and pivot {1, 0} pin the pad's lower-right corner to that of the
    // screen, and the zero offset keeps it flush there at any size.
    rect->anchor = {1, 0};
    rect->pivot = {1, 0};
    UiSystem& ui = world.engine().module<UiSystem>();
    ui.screen_size = {1280, 720};
    // 720 pixels high: a reference unit is 2/3 of a pixel, so the pad spans x 1146..1280, y 0..67.
    click(world, {1200, 30});
    EXPECT_EQ(pad.events, (Events{"down", "up", "click"}));
    pad.events.clear();

    // At full reference size the pad spans x 1720..1920 and y 0..100. Pixel (1200, 30) is now far
    // to its left, while (1850, 60) is inside it and would have been off the old screen.
    ui.screen_size = {1920, 1080};
    click(world, {1200, 30});
    EXPECT_TRUE(pad.events.empty()) << "the old place";
    click(world, {1850, 60});
    EXPECT_EQ(pad.events, (Events{"down", "up", "click"}));
}

TEST(UiSystem, FingersOnElementsPressThemAndOneThatSlidesOffLetsGoWhileAnotherSteers) {
    ui_test::register_probes();
    World world;
    SceneObject& canvas = make_canvas(world, "Canvas");
    Pad& fire = element<Pad>(world, canvas, "Fire", {600, -300});
    Pad& other = element<Pad>(world, canvas, "Other", {600, 0});
    // touch() takes a finger's id, its position and whether it is down. Calling it again with the
    // same id moves that finger, so the ids tie the frames of this test together.
    InputSystem& in = world.engine().module<InputSystem>();
    in.touch(1, at({-600, -300}), true);  // on nothing, left half: the stick
    in.touch(2, at({600, -300}), true);   // on FIRE
    world.step();
    in.touch(1, at({-600, -200}), true);  // the stick pushed forward
    world.step();
    EXPECT_EQ(fire.events, (Events{"down"}));
    EXPECT_GT(Input::get_axis("Vertical"), 0.5f) << "the stick steers while FIRE is held";

    // Finger 2 never lifts here, so neither the landing nor the lifting of finger 3 may add an
    // event: FIRE is still held.
    in.touch(3, at({600, -300}), true);  // a second finger on the held button
    world.step();
    in.touch(3, at({600, -300}), false);
    world.step();
    EXPECT_EQ(fire.events, (Events{"down"})) << "a second finger on a held button starts nothing";

    // Other spans y -50..50 from the centre and FIRE -350..-250, so the finger is fully off one
    // and on the other. It still belongs to FIRE, which gets its up, and Other hears nothing even
    // when the finger lifts over it.
    in.touch(2, at({600, 0}), true);  // slid off FIRE onto another button
    world.step();
    in.touch(2, at({600, 0}), false);
    world.step();
    EXPECT_EQ(fire.events, (Events{"down", "up"})) << "released without a click";
    EXPECT_TRUE(other.events.empty()) << "a finger is the element's it landed on";
    in.touch(1, at({-600, -200}), false);
    world.step();
    EXPECT_EQ(Input::get_axis("Vertical"), 0.0f);
}

// Each finger on the UI is a pointer of its own, and the mouse is one more. A frame of a case moves
// fingers (or the mouse) and names what the two buttons heard in that frame.
TEST(UiSystem, EveryFingerPressesItsOwnButtonAndAHeldButtonCountsItsHolders) {
    constexpr int kMouse = -1;  // in a move, the mouse's left button
    struct Move {
        int finger;
        Vec2 to;  // from the screen's centre
        bool held;
    };
    // The expected text joins "name:event" entries with spaces, with all of Fire's before
    // Missile's, whichever button heard its event first.
    struct Frame {
        std::vector<Move> moves;
        std::string heard;
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    // The pads are 200x200 here, so Fire spans x 500..700 and Missile 150..350, both at y
    // -400..-200, with a gap between them. The other two points touch neither pad.
    const Vec2 fire{600, -300}, missile{250, -300}, empty{600, 200}, stick{-600, -300};
    // A button hears down when its holders go from 0 to 1 and up when they return to 0. With two
    // fingers on Fire the count runs 1, 2, 1, 0, so the first lift is silent and the second gives
    // up and click. A finger that slides off stops counting until it lifts and lands again, and
    // one that slides onto another button never counts there.
    const std::vector<Case> cases = {
        {"two buttons held at once",
         {{{{1, fire, true}}, "Fire:down"},
          {{{2, missile, true}}, "Missile:down"},
          {{{2, missile, false}}, "Missile:up Missile:click"},
          {{{1, fire, false}}, "Fire:up Fire:click"}}},
        {"both land in one frame, and a tap between two frames while FIRE is held",
         {{{{1, fire, true}, {2, missile, true}}, "Fire:down Missile:down"},
          {{{2, missile, false}}, "Missile:up Missile:click"},
          {{{3, missile, true}, {3, missile, false}}, "Missile:down Missile:up Missile:click"},
          {{{1, fire, false}}, "Fire:up Fire:click"}}},
        {"a finger that slides off lets go, and coming back presses nothing",
         {{{{1, fire, true}}, "Fire:down"},
          {{{1, empty, true}}, "Fire:up"},
          {{{1, fire, true}}, ""},
          {{{1, fire, false}}, ""}}},
        {"a finger that slides onto the other finger's button",
         {{{{1, fire, true}, {2, missile, true}}, "Fire:down Missile:down"},
          {{{1, missile, true}}, "Fire:up"},
          {{{1, missile, false}}, ""},
          {{{2, missile, false}}, "Missile:up Missile:click"}}},
        {"a second finger on a held button starts nothing new",
         {{{{1, fire, true}}, "Fire:down"},
          {{{2, fire, true}}, ""},
          {{{1, fire, false}}, ""},
          {{{2, fire, false}}, "Fire:up Fire:click"}}},
        {"a finger lifted over the other finger's button",
         {{{{1, fire, true}, {2, missile, true}}, "Fire:down Missile:down"},
          {{{1, fire, false}}, "Fire:up Fire:click"},
          {{{3, empty, true}}, ""},
          {{{3, missile, true}}, ""},
          {{{3, missile, false}}, ""},
          {{{2, missile, false}}, "Missile:up Missile:click"}}},
        {"the stick and the mouse beside a held FIRE",
         {{{{1, stick, true}, {2, fire, true}}, "Fire:down"},
          {{{kMouse, missile, true}}, "Missile:down"},
          {{{kMouse, missile, false}}, "Missile:up Missile:click"},
          {{{1, stick, false}, {2, fire, false}}, "Fire:up Fire:click"}}},
    };
    ui_test::register_probes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        SceneObject& canvas = make_canvas(world, "Canvas");
        Pad& fire_pad = element<Pad>(world, canvas, "Fire", fire, {200, 200});
        Pad& missile_pad = element<Pad>(world, canvas, "Missile", missile, {200, 200});
        InputSystem& in = world.engine().module<InputSystem>();
        world.step();
        for (size_t i = 0; i < c.frames.size(); ++i) {
            // All moves of a frame are applied in order before the one step, so a press and a
            // release of finger 3 in the same list make a tap between two frames.
            for (const Move& m : c.frames[i].moves)
                if (m.finger == kMouse)
                    Input::set_pointer(at(m.to), m.held);
                else
                    in.touch(m.finger, at(m.to), m.held);
            world.step();
            std::string heard;
            // The fixed order of the pads makes the text predictable: Fire's events "up" and
            // "click" become "Fire:up Fire:click", followed by any from Missile.
            for (Pad* pad : {&fire_pad, &missile_pad}) {
                for (const std::string& e : pad->events)
                    heard += (heard.empty() ? "" : " ") + std::string(pad->object().name) + ":" + e;
                // Cleared after each frame so that the next comparison sees only new events; this
                // is what lets a frame be checked for silence.
                pad->events.clear();
            }
            EXPECT_EQ(heard, c.frames[i].heard) << "frame " << i;
        }
    }
}

// The dump lists what a player sees and can tap, in CSS pixels from the top-left corner, so a test
// checks a layout by numbers: hidden and see-through elements are left out, a backdrop says it fills.
TEST(UiSystem, TheDumpListsVisibleElementsInCssPixels) {
    ui_test::register_probes();
    World world;
    SceneObject& canvas = make_canvas(world, "Canvas");
    UiSystem& ui = world.engine().module<UiSystem>();
    // The screen size is in device pixels, which a ratio of 2 turns into 1920x1080 CSS pixels. The
    // safe area is already in CSS pixels: its 44 appears unchanged in the dump.
    ui.screen_size = {3840, 2160};
    ui.pixel_ratio = 2;
    ui.safe_area = {44, 44, 0, 0};
    SceneObject& backdrop = world.create("Backdrop", &canvas);
    backdrop.add_component<UIRect>().fill = true;
    // Half transparent still counts as visible, so the backdrop is listed, unlike the image with
    // alpha 0 below.
    backdrop.add_component<Image>().color = Color{0, 0, 0, 0.5f};
    element<Pad>(world, backdrop, "Play", {0, 0}, {400, 150});
    auto& title = element<Text>(world, backdrop, "Title", {0, 300}, {800, 100});
    title.text = "Robot Forms";
    title.font_size = 60;
    // Each of these three is left out for a different reason: a text with nothing to show, a fully
    // transparent image and an inactive object.
    element<Text>(world, backdrop, "Empty", {0, -300});
    element<Image>(world, backdrop, "Clear", {0, -400}).color = Color{1, 1, 1, 0};
    element<Image>(world, backdrop, "Gone", {0, 400}).object().set_active(false);
    world.step();

    const json dump = ui.dump();
    // 1920x1080 CSS pixels, 44 kept clear on each side: 1832 wide for the 1920 units, so a unit is 0.954 px.
    EXPECT_EQ(dump["screen"]["width"], 1920);
    // The values are left, top, width and height: 1920 - 44 - 44 = 1832.
    EXPECT_EQ(dump["screen"]["safe"], json::array({44, 0, 1832, 1080}));
    // Looking elements up by path keeps the checks independent of the order in the dump. The size
    // is asserted first because operator[] on a map adds an entry for a missing key.
    std::map<std::string, json> by_name;
    for (const json& e : dump["elements"]) by_name[e["path"].get<std::string>()] = e;
    ASSERT_EQ(by_name.size(), 3u) << dump.dump(1);
    // The backdrop starts at 0 and not at 44: a fill rect ignores the safe area, while its
    // children below are scaled and placed within it.
    EXPECT_EQ(by_name["Canvas/Backdrop"]["rect"], json::array({0, 0, 1920, 1080}));
    EXPECT_EQ(by_name["Canvas/Backdrop"]["fill"], true);
    EXPECT_FALSE(by_name["Canvas/Backdrop"].contains("tap"));
    const json& play = by_name["Canvas/Backdrop/Play"];
    EXPECT_EQ(play["tap"], true);
    // The width decides the scale, as 1832/1920 is below 1080/1080. Play is then about 381.7 wide,
    // with its left edge at 960 - 190.8 = 769.2 and its top at 540 - 71.6 = 468.4, counted down
    // from the top.
    const float unit = 1832.0f / 1920.0f;
    EXPECT_NEAR(play["rect"][2].get<float>(), 400 * unit, 0.1f);
    EXPECT_NEAR(play["rect"][0].get<float>(), 960 - 200 * unit, 0.1f);
    EXPECT_NEAR(play["rect"][1].get<float>(), 540 - 75 * unit, 0.1f);
    EXPECT_EQ(by_name["Canvas/Backdrop/Title"]["text"], "Robot Forms");
    EXPECT_NEAR(by_name["Canvas/Backdrop/Title"]["font"].get<float>(), 60 * unit, 0.1f);
}

// A phone held upright: the turn screen covers everything and the game waits (no time, scaled or
// real, passes and nothing runs; a tap reaches nothing) until it is turned back.
TEST(UiSystem, AnUprightPhoneHoldsTheGameUnderTheTurnScreen) {
    ui_test::register_probes();
    World world;
    SceneObject& canvas = make_canvas(world, "Canvas");
    Pad& pad = element<Pad>(world, canvas, "Pad", {0, 0}, {400, 200});
    UiSystem& ui = world.engine().module<UiSystem>();
    world.step();
    // Both clocks are read after a first normal step, so the later comparisons start from a game
    // that is already running.
    const double time = world.engine().clock().time, real = world.engine().clock().unscaled_time;
    ui.set_upright(true);
    for (int i = 0; i < 30; ++i) world.step();
    click(world, at({0, 0}));
    // Exact equality is intended: after 30 steps and the two of the click, neither clock may have
    // moved at all.
    EXPECT_EQ(world.engine().clock().time, time);
    EXPECT_EQ(world.engine().clock().unscaled_time, real);
    EXPECT_TRUE(pad.events.empty());
    const json dump = ui.dump();
    // Asserted, not expected, because back() needs at least one element.
    ASSERT_FALSE(dump["elements"].empty());
    EXPECT_EQ(dump["elements"].back()["path"], "TurnScreen");
    EXPECT_EQ(dump["elements"].back()["text"], UiSystem::kTurnText);

    ui.set_upright(false);
    world.step();
    EXPECT_GT(world.engine().clock().time, time);
    // Exactly one down, up and click shows that the tap made under the turn screen was dropped and
    // not delivered once the game went on.
    click(world, at({0, 0}));
    EXPECT_EQ(pad.events, (Events{"down", "up", "click"}));
}
