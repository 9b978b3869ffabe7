// Animator timing under playback speed, triggers between states, and controller files that are broken.
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/engine.h"
#include "support/assets.h"
#include "support/world.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::World;

namespace {

// The sample controller: Idle 1.5 s, Attention 0.5 s looping, Pressed 0.25 s.
std::shared_ptr<AnimatorController> button_controller() {
    // Besides the durations, the tests rely on its transitions: "play" leads from Idle to
    // Attention, "press" from Idle to Pressed, and "stop" to Idle.
    return testing_support::asset<AnimatorController>("animators/button.json");
}

// The controller may be null, which the default-state test uses. The reference points to a
// component in the world, so the World has to outlive it.
Animator& animator_with(World& world, std::shared_ptr<AnimatorController> controller, float speed = 1) {
    auto& a = world.add<Animator>("Robot");
    a.controller = std::move(controller);
    a.speed = speed;
    return a;
}

// Parent folders are made first because ofstream does not create them. The stream is a temporary,
// closed at the end of its statement, so the file is complete before a loader reads it.
void write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

}  // namespace

TEST(Animator, AStateOfOneAndAHalfSecondsPassesOneAfterItsDurationOverSpeed) {
    struct Case {
        float speed;
        int frames_to_end;  // 60 frames a second
    };
    // Frames are 1.5 s / speed * 60: speed 0.1 takes 15 s, or 900 frames, and speed 2 takes 0.75
    // s, or 45 frames.
    for (const Case c : {Case{1.0f, 90}, Case{0.1f, 900}, Case{2.0f, 45}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed);
        World world;
        Animator& a = animator_with(world, button_controller(), c.speed);
        // Stopping one frame short tests both sides of the boundary; at speed 1 this is 89/90,
        // about 0.989.
        world.step(c.frames_to_end - 1);
        EXPECT_EQ(a.current_state(), "Idle");
        EXPECT_LT(a.normalized_time(), 1.0f);
        // The tolerance is below one frame even at the slowest speed, where a frame is 1/900,
        // about 0.0011, so a count that is off by one fails.
        EXPECT_NEAR(a.normalized_time(), (c.frames_to_end - 1.0f) / c.frames_to_end, 1e-4f);
        world.step();
        EXPECT_GE(a.normalized_time(), 1.0f);
        // At speed 2 a frame is 1/45, about 0.022, so a bound of 1.01 also rules out arriving a
        // frame early.
        EXPECT_LT(a.normalized_time(), 1.01f);
    }
}

TEST(Animator, SpeedPointOneTakesFifteenSecondsOfSteppedTime) {
    World world;
    Animator& a = animator_with(world, button_controller(), 0.1f);
    // 14.9 s at speed 0.1 is 1.49 s of the 1.5 s state, about 0.993.
    world.step_seconds(14.9);
    EXPECT_LT(a.normalized_time(), 1.0f);
    world.step_seconds(0.1);
    EXPECT_GE(a.normalized_time(), 1.0f);
}

TEST(Animator, NormalizedTimeKeepsCountingInOneShotAndLoopingStates) {
    World world;
    Animator& a = animator_with(world, button_controller());
    world.step_seconds(3.0);  // Idle played through twice over: it does not wrap
    EXPECT_NEAR(a.normalized_time(), 2.0f, 0.02f);

    a.play("Attention");
    // 1.15 / 0.5 is 2.3. A frame is 1/30 of this state, so the tolerance of 0.04 allows one frame
    // of difference, but not time left over from Idle.
    world.step_seconds(1.15);  // 0.5 s loop: two loops done, 30% into the third
    EXPECT_EQ(a.current_state(), "Attention");
    EXPECT_NEAR(a.normalized_time(), 2.3f, 0.04f);
}

TEST(Animator, TriggersMoveBetweenStatesAndStaySetUntilATransitionTakesThem) {
    World world;
    Animator& a = animator_with(world, button_controller());
    world.step_seconds(1.0);

    a.set_trigger("play");
    world.step();
    EXPECT_EQ(a.current_state(), "Attention");
    EXPECT_FALSE(a.is_trigger_set("play"));
    // One frame of the 0.5 s state is about 0.033. The second already spent in Idle would show as
    // far more if it were carried over.
    EXPECT_LT(a.normalized_time(), 0.05f) << "the new state starts from its beginning";

    // No transition leaves Attention on "play": it waits, set, until the animator is back in Idle.
    a.set_trigger("play");
    world.step(10);
    EXPECT_EQ(a.current_state(), "Attention");
    EXPECT_TRUE(a.is_trigger_set("play"));

    // Two triggers are now pending. The step takes one transition, to Idle, and "play" has to wait
    // for the next step, which is why the two states are checked one step apart.
    a.set_trigger("stop");  // from any state
    world.step();
    EXPECT_EQ(a.current_state(), "Idle");
    world.step();
    EXPECT_EQ(a.current_state(), "Attention") << "the waiting trigger fired once Idle allowed it";
    EXPECT_FALSE(a.is_trigger_set("play"));
}

TEST(Animator, ResetTriggerCancelsAPendingTransition) {
    World world;
    Animator& a = animator_with(world, button_controller());
    world.step();
    a.set_trigger("press");
    a.reset_trigger("press");
    // Several frames are stepped so that a transition which came late would show as well.
    world.step(5);
    EXPECT_EQ(a.current_state(), "Idle");
}

TEST(Animator, MethodsCalledByNameReachTheAnimator) {
    World world;
    Animator& a = animator_with(world, button_controller());
    world.step();
    EXPECT_TRUE(call_method(a, "set_trigger", std::string("press")));
    world.step();
    EXPECT_EQ(a.current_state(), "Pressed");
    // Unlike a trigger, play() switches at the call, so the state is checked without a step.
    EXPECT_TRUE(call_method(a, "play", std::string("Attention")));
    EXPECT_EQ(a.current_state(), "Attention");
    EXPECT_TRUE(call_method(a, "set_trigger", std::string("stop")));
    // Had this call not arrived, "stop" would take the animator from Attention to Idle in the next
    // step.
    EXPECT_TRUE(call_method(a, "reset_trigger", std::string("stop")));
    world.step();
    EXPECT_EQ(a.current_state(), "Attention");
}

TEST(Animator, ADisabledAnimatorHoldsItsTimeAndTriggers) {
    World world;
    Animator& a = animator_with(world, button_controller());
    world.step_seconds(0.5);
    const float held = a.normalized_time();
    a.set_enabled(false);
    a.set_trigger("press");
    world.step_seconds(2.0);
    // Exact equality is intended: not even one frame's time may be added during the two seconds.
    // The held value is about 0.5 / 1.5, a third.
    EXPECT_EQ(a.normalized_time(), held);
    EXPECT_EQ(a.current_state(), "Idle");

    a.set_enabled(true);
    world.step();
    EXPECT_EQ(a.current_state(), "Pressed") << "the trigger set while disabled is still there";

    a.object().set_active(false);  // an inactive object holds it the same way
    const float pressed = a.normalized_time();
    // 30 frames are 0.5 s, twice the length of Pressed, so a clock that still ran would be plain
    // to see.
    world.step(30);
    EXPECT_EQ(a.normalized_time(), pressed);
}

TEST(Animator, WithoutAControllerItPlaysOneDefaultStateOfOneSecond) {
    World world;
    Animator& a = animator_with(world, nullptr);
    world.step_seconds(1.0);
    EXPECT_EQ(a.current_state(), "Default");
    EXPECT_GE(a.normalized_time(), 1.0f);
    // One frame of the one-second state is about 0.017, so the bound leaves room for a single
    // extra frame.
    EXPECT_LT(a.normalized_time(), 1.02f);
    a.play("Idle");  // no such state: logged, nothing changes
    EXPECT_EQ(a.current_state(), "Default");
    EXPECT_TRUE(world.log().contains("no state 'Idle'"));
}

TEST(Animator, ParametersReadBackWhatWasSet) {
    World world;
    Animator& a = animator_with(world, nullptr);
    // A parameter that was never set reads as false or 0, and no controller has to declare it.
    EXPECT_FALSE(a.get_bool("grounded"));
    EXPECT_EQ(a.get_float("speed"), 0.0f);
    a.set_bool("grounded", true);
    a.set_float("speed", 2.5f);
    EXPECT_TRUE(a.get_bool("grounded"));
    EXPECT_EQ(a.get_float("speed"), 2.5f);
}

TEST(AnimatorController, BrokenFilesAreRejectedWithTheReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"{\"states\": [", "not valid JSON"},
        {"[]", "expected an object"},
        {"{\"states\": []}", "at least one state"},
        {"{\"states\": [{\"duration\": 1}]}", "states[0]: 'name' is missing"},
        {"{\"states\": [{\"name\": \"A\", \"duration\": -1}]}",
         "states[0]: 'duration' must be a positive number"},
        {"{\"states\": [{\"name\": \"A\", \"duration\": \"long\"}]}", "'duration' must be a positive number"},
        {"{\"states\": [{\"name\": \"A\", \"loop\": 1}]}", "'loop' must be true or false"},
        {"{\"states\": [{\"name\": \"A\", \"lenght\": 1}]}", "unknown key 'lenght'"},
        {"{\"states\": [{\"name\": \"A\"}, {\"name\": \"A\"}]}", "states[1]: a second state named 'A'"},
        {"{\"states\": [{\"name\": \"A\"}], \"transitions\": [{\"trigger\": \"go\", \"to\": \"B\"}]}",
         "transitions[0]: 'to' names no state: 'B'"},
        {"{\"states\": [{\"name\": \"A\"}], \"transitions\": [{\"from\": \"C\", \"trigger\": \"go\", \"to\": "
         "\"A\"}]}",
         "'from' names no state: 'C'"},
        {"{\"states\": [{\"name\": \"A\"}], \"transitions\": [{\"to\": \"A\"}]}", "'trigger' is missing"},
        {"{\"states\": [{\"name\": \"A\"}], \"transitions\": {}}", "'transitions' must be a list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The reason need only occur somewhere in the message, so the wording around it is free,
        // but the zero-based index, the key and the offending name must be there.
        const std::string error = AnimatorController::parse(c.text).message();
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(AnimatorController, ABrokenControllerFailsTheSceneLoadNamingFileObjectAndField) {
    TempDir dir;
    // Zero is the boundary of "positive", and it is refused just as the negative duration in the
    // test above.
    write(dir.path() / "animators" / "broken.json", R"({"states": [{"name": "Idle", "duration": 0}]})");
    write(dir.path() / "scene.json", R"({"objects": [{"name": "Robot", "components": [
        {"type": "Animator", "fields": {"controller": "animators/broken.json"}}]}]})");
    testing_support::WorldOptions options;
    options.assets_dir = dir.path();
    World world(options);
    const std::string error = world.engine().load_scene_file(dir.path() / "scene.json").message();
    // The message has to lead from the scene through the object and its field to the controller
    // file and the reason, so that an author can find the value to correct.
    for (const char* part : {"scene.json", "object 'Robot'", "field 'controller'", "broken.json",
                             "'duration' must be a positive number"})
        EXPECT_NE(error.find(part), std::string::npos) << part << " in: " << error;
    // A failed load leaves no half-built object behind.
    EXPECT_EQ(world.find("Robot"), nullptr);
}

TEST(AnimatorController, ASceneNamesItsControllerByAssetPath) {
    TempDir dir;
    write(dir.path() / "scene.json", R"({"objects": [{"name": "Robot", "components": [
        {"type": "Animator", "fields": {"controller": "animators/button.json", "speed": 0.5}}]}]})");
    // The temporary folder holds only the scene, so the controller path is resolved against the
    // world's own assets, not against the scene's folder.
    World world;
    ASSERT_EQ(world.engine().load_scene_file(dir.path() / "scene.json").message(), "");
    auto* a = world.find("Robot")->get_component<Animator>();
    ASSERT_TRUE(a && a->controller);
    EXPECT_EQ(a->controller->asset_path, "animators/button.json");
    EXPECT_EQ(a->speed, 0.5f);
    // 1.5 s at speed 0.5 is 0.75 s of Idle's 1.5 s, which is 0.5.
    world.step_seconds(1.5);
    EXPECT_NEAR(a->normalized_time(), 0.5f, 0.02f);
}
