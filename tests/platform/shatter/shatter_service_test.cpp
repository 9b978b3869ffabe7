// The object-shattering service.
#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "platform/shatter/shatter_service.h"
#include "support/world.h"

using namespace engine;
using platform::ShatterFragment;
using platform::ShatterService;

namespace {

// The box spans -1 to 1 in x and z and 0 to 2 in y; the bounds checked on the fragments come from
// these numbers.
SceneObject& make_crate(testing_support::World& w) {
    SceneObject& crate = w.create("Crate");
    crate.transform().local_position = {0, 1, 0};
    crate.add_component<BoxCollider>().size = {2, 2, 2};
    return crate;
}

// Searches the engine afresh on each call, so the size of the result tells how many fragments
// exist at that moment.
std::vector<ShatterFragment*> fragments(testing_support::World& w) {
    return w.engine().find_objects_of_type<ShatterFragment>();
}

// Shatters whatever enters it, as a shock wave does.
class Shatterer : public Behaviour {
  public:
    // Passes on whatever enters without any filter, fragments included, so it is up to the service
    // to refuse them.
    void on_trigger_enter(Collider& other) override {
        engine().module<ShatterService>().shatter(other.object());
    }
};

}  // namespace

TEST(ShatterService, BreaksTheObjectIntoFragmentsThatFlyOutAndGo) {
    testing_support::World w;
    SceneObject& crate = make_crate(w);
    w.engine().module<ShatterService>().shatter(crate);
    // The object is switched off rather than destroyed, so the reference stays usable and a test
    // can switch it on again.
    EXPECT_FALSE(crate.active_self());

    const auto made = fragments(w);
    // Eight is the count when fragment_count is left as it is.
    ASSERT_EQ(made.size(), 8u);
    std::vector<float> start;
    for (ShatterFragment* f : made) {
        SceneObject& o = f->object();
        EXPECT_NE(o.get_component<Rigidbody>(), nullptr);
        EXPECT_NE(o.get_component<BoxCollider>(), nullptr);
        const Vec3 p = o.transform().position();
        EXPECT_LE(std::abs(p.x), 1.0f);
        EXPECT_LE(std::abs(p.y - 1), 1.0f) << "inside the crate's box";
        // Distance from the crate's vertical axis. Height is left out, so rising or falling cannot
        // pass for outward movement.
        start.push_back(glm::length(Vec3(p.x, 0, p.z)));
    }
    w.step(6);  // 0.1 s
    for (size_t i = 0; i < made.size(); ++i) {
        const Vec3 p = made[i]->transform().position();
        EXPECT_GT(glm::length(Vec3(p.x, 0, p.z)), start[i]) << "outward";
    }
    // Together with the 0.1 s above this reaches 1.9 s, just short of the lifetime; the next 0.3 s
    // brings it to 2.2 s, just past it.
    w.step_seconds(1.8);
    EXPECT_EQ(fragments(w).size(), 8u) << "still there before 2 s";
    w.step_seconds(0.3);
    EXPECT_TRUE(fragments(w).empty()) << "gone after 2 s";
}

// With no collider to give a size, the fragments are placed around the object's own position, each
// less than one unit from it.
TEST(ShatterService, AnObjectWithoutCollidersBreaksAroundItsPosition) {
    testing_support::World w;
    SceneObject& lamp = w.create("Lamp");
    lamp.transform().local_position = {5, 2, 5};
    w.engine().module<ShatterService>().shatter(lamp);
    ASSERT_EQ(fragments(w).size(), 8u);
    for (ShatterFragment* f : fragments(w)) EXPECT_LT(distance(f->transform().position(), {5, 2, 5}), 1.0f);
}

// The count set on the service and the count of fragments expected from it.
struct Count {
    int asked, made;
};
class ShatterCount : public ::testing::TestWithParam<Count> {};

TEST_P(ShatterCount, MakesAsManyFragmentsAsSet) {
    testing_support::World w;
    auto& service = w.engine().module<ShatterService>();
    service.fragment_count = GetParam().asked;
    service.shatter(make_crate(w));
    EXPECT_EQ(fragments(w).size(), static_cast<size_t>(GetParam().made));
}

// Counts from 1 to 27 are kept as they are; values outside are brought to the nearer end, so 0
// gives 1 and 100 gives 27.
INSTANTIATE_TEST_SUITE_P(Counts, ShatterCount,
                         ::testing::Values(Count{1, 1}, Count{5, 5}, Count{8, 8}, Count{27, 27}, Count{0, 1},
                                           Count{100, 27}));

// Three things are refused in turn: an inactive object, a fragment, and a prefab that is an asset
// and not an object in the scene. The fragment count must not change after any of them.
TEST(ShatterService, InactiveObjectsFragmentsAndAssetsAreLeftAlone) {
    testing_support::World w;
    auto& service = w.engine().module<ShatterService>();
    SceneObject& crate = make_crate(w);
    crate.set_active(false);
    service.shatter(crate);
    EXPECT_TRUE(fragments(w).empty());

    crate.set_active(true);
    service.shatter(crate);
    ASSERT_EQ(fragments(w).size(), 8u);
    // If a fragment could be shattered, it would be switched off and eight more would join the
    // rest.
    service.shatter(fragments(w).front()->object());
    EXPECT_EQ(fragments(w).size(), 8u);

    const auto loaded = w.engine().load_prefab_text("Rock", R"({"name": "Rock"})");
    ASSERT_TRUE(loaded) << loaded.message();
    auto prefab = *loaded;
    service.shatter(*prefab);
    EXPECT_EQ(fragments(w).size(), 8u);
    EXPECT_TRUE(w.log().contains("cannot be shattered"));
}

TEST(ShatterService, ATriggerThatShattersWhatEntersItSetsOffNoChain) {
    testing_support::World w;
    SceneObject& wave = w.create("Wave");
    auto& zone = wave.add_component<BoxCollider>();
    zone.size = {10, 10, 10};
    zone.is_trigger = true;
    wave.add_component<Shatterer>();
    SceneObject& crate = make_crate(w);
    // The crate stands inside the 10-unit zone, so its fragments appear there as well and set off
    // the same trigger. Were they broken in turn, the count would grow past eight.
    w.step(10);
    EXPECT_FALSE(crate.active_self());
    EXPECT_EQ(fragments(w).size(), 8u) << "the fragments enter the wave too, and are left whole";
}

TEST(ShatterService, FragmentsDrawWithTheObjectsMaterial) {
    testing_support::World w;
    SceneObject& crate = make_crate(w);
    auto& look = crate.add_component<MeshRenderer>();
    auto red = std::make_shared<Material>();
    red->set_color(Color::red());
    look.set_shared_material(red);
    w.engine().module<ShatterService>().shatter(crate);
    ASSERT_FALSE(fragments(w).empty());
    for (ShatterFragment* f : fragments(w)) {
        auto* r = f->object().get_component<MeshRenderer>();
        ASSERT_NE(r, nullptr);
        // Compares pointers: the fragments share the crate's material itself, not a copy that
        // merely has the same colour.
        EXPECT_EQ(r->shared_material(), red);
    }
}
