// The look-ups by tag and by component type answer from the engine's indexes; whatever happens to the
// scene, they must give what a walk of the whole tree gives, in the same order.
#include <gtest/gtest.h>

#include <random>

#include "engine/engine.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {

// The random scenes hold Round, Square and Siren components but never a plain Shape, so a look-up
// for Shape has to find them through their base class.
class Shape : public Behaviour {};
class Round : public Shape {};
class Square : public Shape {};
// Not a component: found through the components that also are one.
class Noisy {
  public:
    virtual ~Noisy() = default;
};
// Noisy is its second base and knows nothing of Behaviour, so a look-up for Noisy must return the
// Noisy part of the Siren, the same pointer get_components gives in the walk.
class Siren : public Behaviour, public Noisy {};

// The picks by pick(4) below rely on there being four entries.
const char* const kTags[] = {"Untagged", "Enemy", "Player", "Pickup"};

// The answers of a walk over every object, as the look-ups promise them.
template <class T>
std::vector<T*> walk_components(const Engine& e, bool include_inactive) {
    std::vector<T*> out;
    e.visit_objects([&](SceneObject& o) {
        if (include_inactive || o.active_in_hierarchy())
            for (T* t : o.get_components<T>()) out.push_back(t);
        return true;
    });
    return out;
}

// Inactive objects are left out here, because the look-ups by tag offer no way to ask for them.
std::vector<SceneObject*> walk_tagged(const Engine& e, std::string_view tag) {
    std::vector<SceneObject*> out;
    e.visit_objects([&](SceneObject& o) {
        if (o.active_in_hierarchy() && o.tag() == tag) out.push_back(&o);
        return true;
    });
    return out;
}

template <class T>
void expect_same_components(const Engine& e, int step) {
    // Vectors of pointers are compared, so a wrong order fails just as a missing or doubled
    // component does.
    for (bool inactive : {false, true})
        ASSERT_EQ(e.find_objects_of_type<T>(inactive), walk_components<T>(e, inactive))
            << typeid(T).name() << " inactive=" << inactive << " after step " << step;
    // The look-up for a single object sees active ones only and must give the first of the walk,
    // or null if there is none.
    const auto all = walk_components<T>(e, false);
    ASSERT_EQ(e.find_object_of_type<T>(), all.empty() ? nullptr : all.front()) << "after step " << step;
}

void expect_same_answers(const Engine& e, int step) {
    for (const char* tag : kTags) {
        const auto want = walk_tagged(e, tag);
        ASSERT_EQ(e.find_all_with_tag(tag), want) << tag << " after step " << step;
        ASSERT_EQ(e.find_with_tag(tag), want.empty() ? nullptr : want.front())
            << tag << " after step " << step;
    }
    expect_same_components<Shape>(e, step);
    expect_same_components<Round>(e, step);
    expect_same_components<Square>(e, step);
    expect_same_components<Noisy>(e, step);
    // Every component these scenes get derives from Behaviour, so this compares them all at once.
    expect_same_components<Behaviour>(e, step);
}

TEST(Lookups, AnswerAsAWalkOfTheTreeWhateverHappensToTheScene) {
    World world;
    Engine& e = world.engine();
    // The fixed seed repeats the same sequence of changes in every run, so the step number in a
    // failure message leads back to the same scene.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Ref<SceneObject>> live;
    // Forgets the references whose objects are gone, then picks one of the rest. The result is
    // null when none is left or when the one picked is waiting to be destroyed, so each use below
    // has to check it.
    auto some_object = [&]() -> SceneObject* {
        std::erase_if(live, [](const Ref<SceneObject>& r) { return !r; });
        if (live.empty()) return nullptr;
        SceneObject* o = live[static_cast<size_t>(pick(static_cast<int>(live.size())))].get();
        return o && !o->destroy_pending() ? o : nullptr;
    };
    auto add_some_component = [&](SceneObject& o) {
        switch (pick(3)) {
            case 0:
                o.add_component<Round>();
                break;
            case 1:
                o.add_component<Square>();
                break;
            default:
                o.add_component<Siren>();
                break;
        }
    };

    // One random change, then a full comparison, so a failure points at the change that caused it.
    for (int step = 0; step < 1500; ++step) {
        SceneObject* o = some_object();
        // Only one value in ten, the default, runs a frame. Destroyed objects and components
        // therefore often stay pending through several comparisons, and the look-ups must agree
        // with the walk in that state too.
        switch (pick(10)) {
            case 0:
            case 1: {  // a new object, at the top or under another
                SceneObject& n = e.create_object("N" + std::to_string(step), pick(2) ? o : nullptr);
                n.set_tag(kTags[pick(4)]);
                if (pick(2)) add_some_component(n);
                live.emplace_back(&n);
                break;
            }
            case 2:  // a copy of a subtree
                // The new parent may be the copied object itself or something below it. Only the
                // root of the copy joins live; its children are reached through it.
                if (o) live.emplace_back(e.instantiate(*o, pick(2) ? some_object() : nullptr));
                break;
            case 3:
                if (o) e.destroy(*o);
                break;
            case 4:
                if (o) o->set_active(!o->active_self());
                break;
            case 5:
                if (o) o->set_tag(kTags[pick(4)]);
                break;
            case 6:
                // p may be o itself or one of its descendants, so impossible parents are asked for
                // as well. Whatever set_parent does with them, the look-ups must still match the
                // tree. A null p asks for the top level.
                if (SceneObject* p = some_object(); o)
                    o->transform().set_parent(p ? &p->transform() : nullptr);
                break;
            case 7:
                if (o) add_some_component(*o);
                break;
            case 8:
                // Takes away a single component and leaves its object in place. Siren is no Shape,
                // so it goes only together with its object.
                if (o)
                    if (auto shapes = o->get_components<Shape>(); !shapes.empty())
                        e.destroy(*shapes[static_cast<size_t>(pick(static_cast<int>(shapes.size())))]);
                break;
            default:
                e.step();
                break;
        }
        expect_same_answers(e, step);
        // An ASSERT in a helper leaves only that helper, so without this check the loop would run
        // on and report the same fault at every later step.
        if (::testing::Test::HasFatalFailure()) return;
    }
    // A scene load takes everything with it.
    ASSERT_EQ(world.load_fixture("ads_empty_scene"), "");
    EXPECT_TRUE(e.find_objects_of_type<Shape>(true).empty());
    EXPECT_TRUE(e.find_all_with_tag("Enemy").empty());
    // -1 marks the comparison after the load in failure messages, as no step of the loop has that
    // number.
    expect_same_answers(e, -1);
}

}  // namespace
