// Copies handed out again by the pool look like new copies: the template's current values, a fresh
// lifecycle and identity, and no trace of them in the scene while they wait.
#include "engine/core/object_pool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {

// Counts its own lifecycle calls, so a copy handed out again shows whether they ran afresh:
// counters carried on from the first use would read 2 where a new copy reads 1.
class Bolt : public Behaviour {
  public:
    float damage = 10;
    Ref<SceneObject> head;    // inside the copy: follows it
    Ref<SceneObject> target;  // outside: kept
    int awakes = 0, enables = 0, starts = 0, hits = 0;
    bool spent = false;  // one-shot state a fresh copy starts without

    void awake() override { ++awakes; }
    void on_enable() override { ++enables; }
    void start() override {
        ++starts;
        start_routine(tick());
    }
    // Raises hits as soon as it first runs and then after each wait of 0.1 seconds. It never ends
    // by itself, so a routine left over from an earlier use would go on counting beside the new
    // one.
    Routine tick() {
        while (true) {
            ++hits;
            co_await seconds(0.1f);
        }
    }
};

// The same, but not allowed into the pool.
class Loose : public Behaviour {};

}  // namespace

// A reused copy is expected to take these three fields from the template. The flag and the
// counters are not listed, so putting them back is left to the function given to
// ObjectPool::allow.
ENGINE_COMPONENT(Bolt, "PoolBolt") {
    t.field("damage", &Bolt::damage);
    t.field("head", &Bolt::head);
    t.field("target", &Bolt::target);
}
ENGINE_COMPONENT(Loose, "PoolLoose") {}

namespace {

void register_pool_test_types() {
    engine::register_type<Bolt>();
    engine::register_type<Loose>();
    // The counters must be back at zero before awake and on_enable run for the new use, or the
    // checks for exactly 1 would fail.
    ObjectPool::allow<Bolt>([](Bolt& b) {
        b.spent = false;
        b.awakes = b.enables = b.starts = b.hits = 0;
    });
}

// Members are built in the order they stand: pool needs the world's engine, head needs templ as
// its parent, and bolt is added to templ. Moving one above what it uses would read a reference not
// yet bound.
struct PoolRange {
    World world;
    ObjectPool& pool = ObjectPool::of(world.engine());
    SceneObject& enemy = world.create("Enemy");
    SceneObject& templ = world.create("Bolt");
    SceneObject& head = world.create("Head", &templ);
    Bolt& bolt = templ.add_component<Bolt>();

    PoolRange() {
        register_pool_test_types();
        bolt.head = Ref<SceneObject>(head);
        bolt.target = Ref<SceneObject>(enemy);
        auto& rb = templ.add_component<Rigidbody>();
        rb.use_gravity = false;
        templ.add_component<SphereCollider>().radius = 0.2f;
        templ.set_active(false);  // a template in the scene, as levels keep them
    }
    SceneObject* fire(const Vec3& at = {0, 0, 0}) {
        SceneObject* o = pool.instantiate(templ, at, kIdentity);
        o->set_active(true);
        return o;
    }
};

}  // namespace

TEST(ObjectPool, AReusedCopyIsANewCopyOfTheTemplateAsItIsNow) {
    PoolRange a;
    SceneObject* first = a.fire({1, 2, 3});
    auto* rb = first->get_component<Rigidbody>();
    a.world.step(3);
    Bolt* used = first->get_component<Bolt>();
    used->spent = true;
    used->damage = 99;         // changed on the copy: not carried over
    rb->velocity = {5, 0, 0};  // nor its motion
    first->name = "Renamed";   // nor anything else set on it
    first->transform().child(0)->local_position = {7, 7, 7};
    // The id and the two handles are taken before the return because the same allocation comes
    // back later: its address can't tell the old use from the new one, but these can.
    const uint64_t old_id = first->instance_id();
    Ref<SceneObject> old_ref(first);
    Ref<Bolt> old_bolt(used);

    a.pool.destroy(*first);
    EXPECT_TRUE(old_ref) << "gone at the end of the frame, as with Engine::destroy";
    a.world.step();
    EXPECT_FALSE(old_ref);
    EXPECT_FALSE(old_bolt);
    EXPECT_EQ(a.pool.spare_count(), 1u);
    EXPECT_EQ(a.world.count_named("Renamed"), 0) << "a spare is not in the scene";
    EXPECT_EQ(a.world.count_named("Bolt"), 1) << "only the template";

    // Three values are in play: 10 when the copy was made, 99 written on the copy and 25 on the
    // template now. Reading 25 from the next shot shows that the field is taken from the template
    // at the time of reuse.
    a.bolt.damage = 25;  // an upgrade on the template after the copy was made
    SceneObject* again = a.fire({4, 5, 6});
    EXPECT_EQ(again, first) << "the same allocation, handed out again";
    EXPECT_EQ(a.pool.reuse_count(), 1u);
    EXPECT_NE(again->instance_id(), old_id);
    EXPECT_FALSE(old_ref) << "old handles stay empty";
    EXPECT_EQ(again->name, "Bolt");
    EXPECT_EQ(again->transform().position(), Vec3(4, 5, 6));
    EXPECT_EQ(again->transform().child(0)->local_position, Vec3(0, 0, 0));
    EXPECT_EQ(a.world.engine().roots().back(), again) << "joins the scene at the end, like a new object";

    Bolt* b = again->get_component<Bolt>();
    EXPECT_FLOAT_EQ(b->damage, 25);
    EXPECT_FALSE(b->spent);
    EXPECT_EQ(b->head.get(), &again->transform().child(0)->object()) << "inner references follow the copy";
    EXPECT_EQ(b->target.get(), &a.enemy);
    EXPECT_EQ(again->get_component<Rigidbody>()->velocity, Vec3(0));
    EXPECT_EQ(b->awakes, 1);
    EXPECT_EQ(b->enables, 1);
    a.world.step();
    EXPECT_EQ(b->starts, 1) << "start runs again, in the next frame as for a new copy";
    EXPECT_EQ(b->hits, 1) << "its routines start anew; the old copy's were stopped";
}

TEST(ObjectPool, ADelayedReturnHappensInTheFrameAnEngineRemovalWould) {
    PoolRange a;
    SceneObject* pooled = a.fire();
    SceneObject* plain = a.world.engine().instantiate(a.templ, {0, 0, 0}, kIdentity);
    plain->set_active(true);
    Ref<SceneObject> p(pooled), q(plain);
    a.pool.destroy(*pooled, 0.5f);
    a.world.engine().destroy(*plain, 0.5f);
    // Ends once both handles are empty, or after 60 frames if one never empties. The check after
    // each step fails in the first frame where one is gone and the other is not.
    for (int frame = 0; frame < 60 && (p || q); ++frame) {
        a.world.step();
        ASSERT_EQ(static_cast<bool>(p), static_cast<bool>(q)) << "frame " << frame;
    }
    EXPECT_FALSE(p);
    EXPECT_FALSE(q) << "a copy the pool did not make is destroyed as usual";
    EXPECT_EQ(a.pool.spare_count(), 1u);
}

TEST(ObjectPool, TemplatesWithOtherComponentsOrAChangedShapeAreMadeAfresh) {
    PoolRange a;
    SceneObject* first = a.fire();
    a.pool.destroy(*first);
    a.world.step();
    ASSERT_EQ(a.pool.spare_count(), 1u);

    a.world.create("Tail", &a.templ);  // the template grew a child since
    SceneObject* second = a.fire();
    EXPECT_EQ(a.pool.reuse_count(), 0u);
    EXPECT_EQ(second->transform().child_count(), 2u);
    EXPECT_EQ(a.pool.spare_count(), 0u) << "the old-shape spare is let go";

    // Loose is registered but never passed to ObjectPool::allow, so the pool doesn't keep copies
    // of a template that holds it.
    a.templ.add_component<Loose>();
    SceneObject* third = a.fire();
    a.pool.destroy(*third);
    Ref<SceneObject> gone(third);
    a.world.step();
    EXPECT_FALSE(gone);
    EXPECT_EQ(a.pool.spare_count(), 0u) << "not pooled: destroyed";
}

TEST(ObjectPool, ASceneLoadDropsTheSpares) {
    PoolRange a;
    // The template and the enemy must outlive the load, since the shot fired after it is copied
    // from one and refers to the other.
    a.world.engine().keep_across_loads(a.templ);
    a.world.engine().keep_across_loads(a.enemy);
    SceneObject* shot = a.fire();
    a.pool.destroy(*shot);
    a.world.step();
    ASSERT_EQ(a.pool.spare_count(), 1u);
    // Takes the one spare, which brings the reuse count to 1. The count still being 1 after the
    // load and one more shot shows that the last copy was newly made.
    SceneObject* flying = a.fire();
    Ref<SceneObject> in_flight(flying);

    testing_support::TempDir dir;
    const std::filesystem::path file = dir.path() / "next.json";
    std::ofstream(file) << R"({"objects": [{"name": "Floor"}]})";
    ASSERT_EQ(a.world.engine().load_scene_file(file, "Next").message(), "");
    EXPECT_EQ(a.pool.spare_count(), 0u);
    EXPECT_FALSE(in_flight) << "copies in the scene go with it";
    SceneObject* next = a.fire();
    EXPECT_EQ(a.pool.reuse_count(), 1u) << "the first reuse only; nothing came back from the old scene";
    EXPECT_EQ(next->get_component<Bolt>()->target.get(), &a.enemy);
}

TEST(ObjectPool, AWaveOfMoreCopiesThanTheUsualSparesComesBackWhole) {
    PoolRange a;
    constexpr size_t kWave = 400;  // more than a burst keeps when fewer are out
    // Fires all the shots before returning the first, so 400 copies are out at once. The second
    // step is needed because a returned copy becomes a spare at the end of a frame, not inside
    // destroy.
    auto wave = [&] {
        std::vector<SceneObject*> shots;
        for (size_t i = 0; i < kWave; ++i) shots.push_back(a.fire());
        a.world.step();
        for (SceneObject* s : shots) a.pool.destroy(*s);
        a.world.step();
    };
    wave();
    EXPECT_EQ(a.pool.spare_count(), kWave) << "every copy of the wave was out when it came back";
    wave();
    EXPECT_EQ(a.pool.reuse_count(), kWave) << "the second wave is made of the first's copies";
}
