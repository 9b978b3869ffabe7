// Copies of live objects and prefabs: current field values, remapped references.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {

// Has a plain value, references to objects and a list of references to components, the kinds of
// field a copy has to handle. The counter is not among the fields registered below, so in a copy
// it starts at 0 and counts only that copy's own awake() calls.
class Gun : public Behaviour {
  public:
    float damage = 10;
    Ref<SceneObject> muzzle;  // inside the hierarchy: follows the copy
    Ref<SceneObject> target;  // outside: kept
    std::vector<Ref<Transform>> points;
    int awakes = 0;
    void awake() override { awakes++; }
};

}  // namespace

// Copying and prefab text both work through these names: the "damage" and "muzzle" keys of the
// prefab below are looked up here.
ENGINE_COMPONENT(Gun, "CopyGun") {
    t.field("damage", &Gun::damage);
    t.field("muzzle", &Gun::muzzle);
    t.field("target", &Gun::target);
    t.field("points", &Gun::points);
}

namespace {

// The types this file describes, registered by each test that uses them.
void register_test_types() {
    engine::register_type<Gun>();
}

}  // namespace

TEST(Instantiate, CopiesCurrentValuesAndRemapsInnerReferences) {
    register_test_types();
    World world;
    SceneObject& enemy = world.create("Enemy");
    SceneObject& tmpl = world.create("Turret");
    SceneObject& muzzle = world.create("Muzzle", &tmpl);
    muzzle.set_tag("Respawn");
    auto& gun = tmpl.add_component<Gun>();
    gun.muzzle = Ref<SceneObject>(muzzle);
    gun.target = Ref<SceneObject>(enemy);
    // One entry inside the copied hierarchy and one outside, so remapping has to be decided for
    // each element and not for the list as a whole.
    gun.points = {Ref<Transform>(muzzle.transform()), Ref<Transform>(enemy.transform())};
    world.step();
    gun.damage = 42;  // changed at run time: the copy has it

    SceneObject* copy = world.engine().instantiate(tmpl, Vec3{1, 2, 3}, kIdentity);
    ASSERT_NE(copy, nullptr);
    // The original is live and has a Gun too, so the checks below compare addresses: a name or an
    // equal value could not tell copy from original.
    auto* cg = copy->get_component<Gun>();
    ASSERT_NE(cg, nullptr);
    EXPECT_EQ(cg->damage, 42);
    EXPECT_EQ(cg->awakes, 1) << "the copy wakes at once";
    ASSERT_EQ(copy->transform().child_count(), 1u);
    SceneObject& copied_muzzle = copy->transform().child(0)->object();
    EXPECT_EQ(cg->muzzle.get(), &copied_muzzle);
    EXPECT_EQ(copied_muzzle.tag(), "Respawn");
    EXPECT_EQ(cg->target.get(), &enemy);
    EXPECT_EQ(cg->points[0].get(), &copied_muzzle.transform());
    EXPECT_EQ(cg->points[1].get(), &enemy.transform());
    EXPECT_EQ(copy->transform().position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(gun.muzzle.get(), &muzzle) << "the original is untouched";
}

TEST(Instantiate, PrefabAssetsNeverRunAndTheirCopiesDo) {
    register_test_types();
    World world;
    // The reference is written as a path from the prefab's root, and has to resolve to the child
    // inside the prefab although no such object is in the scene.
    const auto loaded = world.engine().load_prefab_text("Turret", R"({
        "name": "Turret",
        "components": [{"type": "CopyGun", "fields": {"damage": 7, "muzzle": "Turret/Muzzle"}}],
        "children": [{"name": "Muzzle"}]
    })");
    // Must hold before *loaded is read, as a failed load has only a message.
    ASSERT_TRUE(loaded) << loaded.message();
    Ref<SceneObject> prefab = *loaded;
    EXPECT_EQ(prefab->get_component<Gun>()->awakes, 0);
    EXPECT_EQ(world.find("Turret"), nullptr) << "assets are not part of the scene";

    // Two copies from one prefab: each muzzle must be that copy's own child, not the prefab's
    // child or the one in the other copy.
    SceneObject* a = world.engine().instantiate(*prefab);
    SceneObject* b = world.engine().instantiate(*prefab);
    world.step();
    EXPECT_EQ(a->get_component<Gun>()->damage, 7);
    EXPECT_EQ(a->get_component<Gun>()->muzzle.get(), &a->transform().child(0)->object());
    EXPECT_EQ(b->get_component<Gun>()->muzzle.get(), &b->transform().child(0)->object());
    // Still 0 after two copies and a step, so neither copying nor the frame woke the asset.
    EXPECT_EQ(prefab->get_component<Gun>()->awakes, 0);
}

TEST(Instantiate, AnInactiveTemplateGivesAnInactiveCopyThatWakesOnActivation) {
    register_test_types();
    World world;
    SceneObject& tmpl = world.create("Kit");
    tmpl.add_component<Gun>();
    // Switched off after the component was added, so the copy has to take over the inactive state
    // from the live object.
    tmpl.set_active(false);
    SceneObject* copy = world.engine().instantiate(tmpl);
    EXPECT_FALSE(copy->active_in_hierarchy());
    EXPECT_EQ(copy->get_component<Gun>()->awakes, 0);
    // Activation wakes the copy within the call; no step runs before the count is read.
    copy->set_active(true);
    EXPECT_EQ(copy->get_component<Gun>()->awakes, 1);
}
