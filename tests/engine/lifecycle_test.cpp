// Lifecycle order, activation, destruction and references across scene loads.
#include <gtest/gtest.h>

#include "engine/core/scene_loader.h"
#include "engine/engine.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {

// Shared by the components below and not reset between tests, so a test that reads it calls
// clear() first, after building its World.
std::vector<std::string> g_events;

// Records every lifecycle call; on_enable and start both run the same set-up, as game code does.
class Probe : public Behaviour {
  public:
    std::string label = "probe";
    int setups = 0;
    // Reads label at the moment of the call, so an event carries whatever label the probe has
    // then. Tests that match on a label must set it before the event they look for, either in code
    // or through the scene file's fields.
    void setup() {
        setups++;
        g_events.push_back(label + ":setup");
    }
    void awake() override { g_events.push_back(label + ":awake"); }
    void on_enable() override {
        g_events.push_back(label + ":on_enable");
        setup();
    }
    void start() override {
        g_events.push_back(label + ":start");
        setup();
    }
    void update() override {
        // The post-increment makes the test true on the first call only, so later frames raise
        // updates without filling g_events.
        if (updates++ == 0) g_events.push_back(label + ":first_update");
    }
    void on_disable() override { g_events.push_back(label + ":on_disable"); }
    void on_destroy() override { g_events.push_back(label + ":on_destroy"); }
    int updates = 0;
};

}  // namespace

// Scene files refer to the type by this quoted name, as the JSON in the staged-tree test does.
// Binding label as a field lets a file set it before awake, which is why loaded probes log
// "a:awake" and not "probe:awake".
ENGINE_COMPONENT(Probe, "LifecycleProbe") {
    t.field("label", &Probe::label);
}

namespace {

// Registers itself in a static reference the way single-instance game components do.
class Registrar : public Behaviour {
  public:
    static Ref<Registrar> instance;
    void awake() override {
        // A Ref tests false once its target is destroyed, so a later instance can take the slot
        // although the static was never reset by hand. While the holder lives, a second Registrar
        // leaves it alone.
        if (!instance) instance = Ref<Registrar>(this);
    }
};
Ref<Registrar> Registrar::instance;

}  // namespace

ENGINE_COMPONENT(Registrar, "LifecycleRegistrar") {}

namespace {

class Looper : public Behaviour {
  public:
    int ticks = 0;
    // Counts before it suspends, so one resumption adds one tick. The loop has no exit of its own;
    // it ends only when the engine stops the routine.
    Routine loop() {
        while (true) {
            ticks++;
            co_await next_frame();
        }
    }
};

}  // namespace

ENGINE_COMPONENT(Looper, "LifecycleLooper") {}

namespace {

class Thrower : public Behaviour {
  public:
    void update() override { throw std::runtime_error("boom"); }
};

}  // namespace

ENGINE_COMPONENT(Thrower, "LifecycleThrower") {}

namespace {

// The types this file describes, registered by each test that uses them.
// Logs each frame call by label.
class FrameLog : public Behaviour {
  public:
    std::string label;
    void fixed_update() override { g_events.push_back(label + ":fixed"); }
    void update() override { g_events.push_back(label + ":update"); }
    void late_update() override { g_events.push_back(label + ":late"); }
};

// A registered type with no frame calls, and a subclass the registry does not know that adds one.
class NoFrameCalls : public Behaviour {};
// Reaches the engine only through add<LateOnly>(), so the engine has to find late_update on the
// object's real type, not on the registered base, which has none.
class LateOnly : public NoFrameCalls {
  public:
    void late_update() override { g_events.push_back("late-only:late"); }
};

}  // namespace

ENGINE_COMPONENT(FrameLog, "LifecycleFrameLog") {}
ENGINE_COMPONENT(NoFrameCalls, "LifecycleNoFrameCalls") {}

namespace {

// Tests call this again and again in one process, so registering a type twice has to be harmless.
// LateOnly must stay off the list, since the frame-call test depends on it being unknown to the
// registry.
void register_test_types() {
    engine::register_type<FrameLog>();
    engine::register_type<NoFrameCalls>();
    engine::register_type<Probe>();
    engine::register_type<Registrar>();
    engine::register_type<Looper>();
    engine::register_type<Thrower>();
}

// Gives the position of the first match, or SIZE_MAX when there is none. Used on the left of
// EXPECT_LT, a missing event therefore fails the check, because nothing is greater than SIZE_MAX.
size_t index_of(const std::string& e) {
    auto it = std::find(g_events.begin(), g_events.end(), e);
    return it == g_events.end() ? SIZE_MAX : static_cast<size_t>(it - g_events.begin());
}

}  // namespace

TEST(Lifecycle, FreshLoadRunsEnableThenListenersThenStartBeforeFirstUpdate) {
    register_test_types();
    World world;
    g_events.clear();
    world.engine().add_scene_loaded_listener(
        [](const SceneInfo& s) { g_events.push_back("loaded:" + s.name); });
    // load_fixture returns its error text, and an empty string means success, so a failed load
    // prints its reason here.
    ASSERT_EQ(world.load_fixture("lifecycle"), "");
    // Both objects are awake and enabled before the listener; start waits for the first frame.
    const std::vector<std::string> expected_load = {
        "a:awake", "a:on_enable", "a:setup", "b:awake", "b:on_enable", "b:setup", "loaded:lifecycle"};
    // The order is per object: a finishes awake, on_enable and setup before b wakes. Comparing the
    // whole vector also proves that no start or update ran during the load.
    EXPECT_EQ(g_events, expected_load);
    world.step();
    EXPECT_LT(index_of("a:start"), index_of("a:first_update"));
    EXPECT_LT(index_of("b:start"), index_of("b:first_update"));
    world.step(5);
    auto* probe = world.find("A")->get_component<Probe>();
    // One set-up came from on_enable during the load, the other from start in the first step. The
    // five further steps must add none.
    EXPECT_EQ(probe->setups, 2) << "on_enable and start both ran the set-up";
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "a:start"), 1);
}

TEST(Lifecycle, InactiveObjectsWakeWhenActivatedAndStartOnlyOnce) {
    register_test_types();
    World world;
    g_events.clear();
    SceneObject& o = world.create("Sleeper");
    // Must come before add_component: on an inactive object awake is held back, which also gives
    // the test time to set the label, so that the event reads "s:awake".
    o.set_active(false);
    auto& p = o.add_component<Probe>();
    p.label = "s";
    world.step();
    EXPECT_TRUE(g_events.empty());
    o.set_active(true);
    world.step();
    // Switching off and on with no step between still has to deliver on_disable and a second
    // on_enable at once or by the next step. That step is also the chance for a wrong second
    // start, so the counts end at one awake, two enables, one disable and one start.
    o.set_active(false);
    o.set_active(true);
    world.step();
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "s:awake"), 1);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "s:on_enable"), 2);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "s:on_disable"), 1);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "s:start"), 1);
}

TEST(Lifecycle, DestructionTakesEffectAtTheEndOfTheFrame) {
    register_test_types();
    World world;
    g_events.clear();
    SceneObject& parent = world.create("Parent");
    SceneObject& child = world.create("Child", &parent);
    child.add_component<Probe>().label = "c";
    // Taken while both objects live, because afterwards a Ref is the only way to ask about them:
    // the plain references parent and child dangle once the frame ends.
    Ref<SceneObject> parent_ref(parent);
    Ref<Probe> probe_ref(child.get_component<Probe>());
    world.step();

    world.engine().destroy(parent);
    EXPECT_TRUE(parent_ref) << "still there until the frame ends";
    world.step();
    EXPECT_FALSE(parent_ref);
    EXPECT_FALSE(probe_ref) << "children and their components go too";
    EXPECT_EQ(world.find("Child"), nullptr);
    EXPECT_LT(index_of("c:on_disable"), index_of("c:on_destroy"));
}

TEST(Lifecycle, DelayedDestructionWaitsScaledTime) {
    World world;
    SceneObject& o = world.create("Shot");
    Ref<SceneObject> ref(o);
    world.engine().destroy(o, 1.5f);
    // The total is 1.4 seconds here, short of the 1.5 asked for, and 1.6 after the next call, so
    // the object has to go during the second one.
    world.step_seconds(1.4);
    EXPECT_TRUE(ref);
    world.step_seconds(0.2);
    EXPECT_FALSE(ref);
}

TEST(Lifecycle, KeptObjectsSurviveALoadAndStaleRegistrationsReadAsGone) {
    register_test_types();
    World world;
    ASSERT_EQ(world.load_fixture("lifecycle"), "");
    SceneObject& keeper = world.create("Keeper");
    // Only this object is marked; A, from the first load, is not. The second load therefore has to
    // remove A and leave the keeper.
    world.engine().keep_across_loads(keeper);
    Ref<SceneObject> keeper_ref(keeper);
    Ref<SceneObject> scene_obj(world.find("A"));

    ASSERT_TRUE(Registrar::instance);
    // Kept for its address only. The object behind it is gone after the second load, so it must
    // not be dereferenced there.
    Registrar* first = Registrar::instance.get();
    ASSERT_EQ(world.load_fixture("lifecycle"), "");
    EXPECT_TRUE(keeper_ref);
    EXPECT_FALSE(scene_obj);
    // The new load registered its own instance because the old one reads as gone.
    ASSERT_TRUE(Registrar::instance);
    EXPECT_NE(Registrar::instance.get(), first);
    EXPECT_EQ(Registrar::instance->object().name, "B");
}

TEST(Lifecycle, DeactivationStopsRoutinesAndActivationDoesNotResumeThem) {
    register_test_types();
    World world;
    SceneObject& o = world.create("Looper");
    auto& l = o.add_component<Looper>();
    world.step();
    l.start_routine(l.loop());
    world.step(3);
    const int before = l.ticks;
    // A lower bound, because start_routine may or may not run the first tick itself; three steps
    // give at least three either way.
    EXPECT_GE(before, 3);
    o.set_active(false);
    world.step(3);
    o.set_active(true);
    world.step(3);
    // Covers both halves at once: three steps while inactive and three after reactivation have
    // added nothing, so the routine was ended and not merely paused.
    EXPECT_EQ(l.ticks, before);
}

TEST(Lifecycle, DisablingABehaviourStopsItsUpdatesButNotItsRoutines) {
    register_test_types();
    World world;
    SceneObject& o = world.create("Looper");
    auto& l = o.add_component<Looper>();
    auto& p = o.add_component<Probe>();
    world.step();
    l.start_routine(l.loop());
    const int updates = p.updates;
    p.set_enabled(false);
    l.set_enabled(false);
    // Read after disabling and with no step since, so the three steps that follow account for the
    // whole difference. The probe's count stands still while the loop gains one tick a step,
    // unlike deactivating the object, which ends the routine.
    const int ticks = l.ticks;
    world.step(3);
    EXPECT_EQ(p.updates, updates);
    EXPECT_EQ(l.ticks, ticks + 3);
}

TEST(Lifecycle, AThrowingUpdateIsLoggedAndTheOthersStillRun) {
    register_test_types();
    World world;
    // Added before the good probe, so its exception comes first in the frame and would cut off the
    // probe's update if the engine let it escape.
    world.add<Thrower>("Bad");
    auto& good = world.add<Probe>("Good");
    world.step(3);
    EXPECT_EQ(good.updates, 3);
    // Three entries for three steps show that a throwing behaviour is neither disabled nor muted
    // after its first failure.
    EXPECT_EQ(world.log().count("boom"), 3u);
    EXPECT_TRUE(world.log().contains("Bad"));
}

TEST(Lifecycle, AComponentAttachedToASecondObjectIsRefusedAndStaysWithTheFirst) {
    register_test_types();
    World world;
    g_events.clear();
    SceneObject& first = world.create("First");
    SceneObject& second = world.create("Second");
    auto& probe = first.add_component<Probe>();
    probe.label = "p";
    try {
        // The temporary unique_ptr claims a component that First already owns. To refuse it,
        // add_component has to let go of the pointer before it throws; otherwise unwinding would
        // delete the probe while First still holds it.
        second.add_component(std::unique_ptr<Component>(&probe));
        ADD_FAILURE() << "a second owner was accepted";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("already attached to 'First'"), std::string::npos) << e.what();
    }
    EXPECT_EQ(&probe.object(), &first);
    EXPECT_EQ(second.get_component<Probe>(), nullptr);
    EXPECT_EQ(second.components().size(), 1u) << "only its transform";
    // The probe still updates once a step, so the refused call did not detach it from First or
    // register it twice.
    world.step(2);
    EXPECT_EQ(probe.updates, 2);
    // Freed once, by its one owner (the sanitizer build would see a second free).
    world.engine().destroy(first);
    world.step();
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "p:on_destroy"), 1);
}

TEST(Lifecycle, ABuiltTreeRunsNothingUntilItJoinsTheSceneAndThenWakesAsItsFileSays) {
    register_test_types();
    World world;
    g_events.clear();
    // The builder activates, parents and enables staged objects through their public operations.
    const nlohmann::json doc = nlohmann::json::parse(R"({"objects": [
        {"name": "Top", "components": [{"type": "LifecycleProbe", "fields": {"label": "top"}}],
         "children": [
           {"name": "Asleep", "active": false,
            "components": [{"type": "LifecycleProbe", "fields": {"label": "asleep"}}]},
           {"name": "Off", "components": [{"type": "LifecycleProbe", "enabled": false,
                                           "fields": {"label": "off"}}]}]}]})");
    StagedTree tree = SceneBuilder(world.engine(), "staged.json").build_scene(doc);
    ASSERT_EQ(tree.roots.size(), 1u);
    SceneObject& top = *tree.roots.front();
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(g_events.empty()) << "a staged object ran " << g_events.front();
    // Staged objects are reached through the transform, whose find sees the inactive child.
    // World::find, used after the adoption, does not.
    ASSERT_NE(top.transform().find("Asleep"), nullptr);
    EXPECT_FALSE(top.transform().find("Asleep")->object().active_self());
    EXPECT_FALSE(top.transform().find("Off")->object().get_component<Probe>()->enabled());
    for (const auto& o : tree.objects) {
        EXPECT_EQ(o->engine(), nullptr) << o->path();
        for (const auto& c : o->components()) EXPECT_FALSE(c->awoken()) << o->path();
    }

    world.engine().adopt(std::move(tree), nullptr);
    // Asleep is inactive and logs nothing. Off is active but its probe is disabled, so it gets
    // awake without on_enable or setup. No start appears, because no frame has run yet.
    const std::vector<std::string> expected = {"top:awake", "top:on_enable", "top:setup", "off:awake"};
    EXPECT_EQ(g_events, expected);
    EXPECT_EQ(world.find("Top/Off")->parent(), world.find("Top"));
    EXPECT_EQ(world.find("Top/Asleep"), nullptr) << "inactive objects are not found";
}

TEST(Lifecycle, FrameCallsReachTheBehavioursThatHaveThemInTheOrderTheyJoined) {
    register_test_types();
    testing_support::WorldOptions options;
    options.frame_time = 0.02;  // one fixed step a frame
    World world(options);
    auto log = [&](const std::string& label) -> SceneObject& {
        SceneObject& o = world.create(label);
        o.add_component<FrameLog>().label = label;
        return o;
    };
    SceneObject& a = log("a");
    // Takes a place between a and b but has no frame calls, so it must leave no trace in the lists
    // below.
    world.add<NoFrameCalls>("quiet");
    world.add<LateOnly>("late-only");
    log("b");
    world.step();  // starts them all
    // Drops the starting frame, so that the comparison covers exactly one ordinary frame.
    g_events.clear();
    world.step();
    // An unregistered subclass keeps the call it adds, in its place among the others.
    const std::vector<std::string> first = {"a:fixed", "b:fixed",        "a:update", "b:update",
                                            "a:late",  "late-only:late", "b:late"};
    EXPECT_EQ(g_events, first);

    // A behaviour that leaves and one that joins: the rest keep their order, the new one comes last.
    world.engine().destroy(a);
    log("c");
    // One step carries out both changes: a is destroyed at its end and c is started. Its events
    // are discarded, as a may still take part in it.
    world.step();
    g_events.clear();
    world.step();
    const std::vector<std::string> second = {"b:fixed",        "c:fixed", "b:update", "c:update",
                                             "late-only:late", "b:late",  "c:late"};
    EXPECT_EQ(g_events, second);
}
