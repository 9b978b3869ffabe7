// What a camera's frame submits, built without a GPU: culling, batching, shadow casters, quads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/render_list.h"
#include "engine/render/render_settings.h"
#include "engine/render/world_bar.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {

// A world with one camera, plus one mesh and one material that the boxes share, so boxes from
// box() can be batched together unless a test changes them.
struct Scene {
    World world;
    Camera* camera = nullptr;
    std::shared_ptr<Mesh> cube = Mesh::primitive(PrimitiveType::cube);
    std::shared_ptr<Material> paint = std::make_shared<Material>();

    Scene() {
        camera = &world.add<Camera>("Camera");  // at the origin looking along +Z
        camera->far_plane = 100;
    }
    // Returns the renderer so that a test can swap its mesh, material or scale before building.
    MeshRenderer& box(const std::string& name, const Vec3& at) {
        auto& r = world.add<MeshRenderer>(name);
        r.mesh = cube;
        r.set_shared_material(paint);
        r.transform().local_position = at;
        return r;
    }
    // Adds the settings object together with the light; the shadow tests call this to get a shadow
    // pass. The pitch of 50 degrees tips the light's +Z downwards.
    void sun() {
        auto& l = world.add<Light>("Sun");
        l.type = LightType::directional;
        l.transform().set_euler_angles({50, 0, 0});
        world.add<RenderSettings>("Look");
    }
    // Starts from an empty list each time, so a test can build twice, before and after a change,
    // without counts adding up.
    RenderList build() {
        RenderList list;
        RenderListBuilder().build(world.engine(), *camera, 16.0f / 9.0f, list);
        return list;
    }
};

// Matches by object name, so boxes in one test need distinct names for the answer to mean one of
// them.
bool drawn(const RenderList& list, const std::string& name) {
    return std::any_of(list.drawn.begin(), list.drawn.end(),
                       [&](const MeshRenderer* r) { return r->object().name == name; });
}

}  // namespace

TEST(RenderList, ObjectsOutsideTheViewAreNotDrawn) {
    Scene s;
    s.box("Ahead", {0, 0, 10});
    s.box("Behind", {0, 0, -10});
    s.box("FarLeft", {-80, 0, 10});
    s.box("PastFarPlane", {0, 0, 150});
    s.box("EdgeOfView", {6.5f, 0, 10});  // its box reaches into the 60-degree view
    const RenderList list = s.build();
    EXPECT_TRUE(drawn(list, "Ahead"));
    EXPECT_TRUE(drawn(list, "EdgeOfView"));
    EXPECT_FALSE(drawn(list, "Behind"));
    EXPECT_FALSE(drawn(list, "FarLeft"));
    EXPECT_FALSE(drawn(list, "PastFarPlane"));
    // Candidates are counted before culling, so the two figures below must add up to this one: 2 +
    // 3 = 5.
    EXPECT_EQ(list.stats.candidates, 5);
    EXPECT_EQ(list.stats.visible, 2);
    EXPECT_EQ(list.stats.culled, 3);
}

TEST(RenderList, RepeatedMeshesShareOneInstancedBatch) {
    Scene s;
    // Spreads the crates over x from -2 to 2 and z from 10 to 29, all inside the far plane of 100,
    // so culling takes none away.
    for (int i = 0; i < 20; ++i)
        s.box("Crate " + std::to_string(i), {static_cast<float>(i % 5) - 2, 0, 10.0f + i});
    auto other = std::make_shared<Material>();
    other->set_color(Color{1, 0, 0, 1});
    s.box("Red", {0, 2, 10}).set_shared_material(other);
    auto glass = std::make_shared<Material>();
    glass->set_color(Color{1, 1, 1, 0.5f});
    s.box("Glass", {0, -2, 10}).set_shared_material(glass);
    const RenderList list = s.build();
    ASSERT_EQ(list.batches.size(), 3u);
    // Summed because the order of the two opaque batches is left open: 20 crates and 1 red box,
    // whichever comes first.
    EXPECT_EQ(list.batches[0].count + list.batches[1].count, 21u);
    EXPECT_TRUE(list.batches.back().transparent);  // see-through batches come last
    EXPECT_EQ(list.instances.size(), 22u);         // no shadows without a sun
    // The instance carries the object's matrix.
    const MeshBatch& crates = list.batches[0].count == 20 ? list.batches[0] : list.batches[1];
    // Element 14 of a column-major matrix is the z translation. Crate i sits at z = 10 + i, so 10
    // also shows that the batch starts with crate 0.
    EXPECT_FLOAT_EQ(list.instances[crates.first].model[14], 10.0f);
}

// A zero scale makes the matrix singular, so a normal matrix made by plain inversion would divide
// by a zero determinant and hand infinities or NaNs to the shader.
TEST(RenderList, AnObjectSquashedFlatGetsFiniteNormals) {
    Scene s;
    s.box("Flat", {0, 0, 10}).transform().local_scale = {1, 1, 0};
    const RenderList list = s.build();
    ASSERT_EQ(list.instances.size(), 1u);
    for (float v : list.instances[0].normal) EXPECT_TRUE(std::isfinite(v));
}

TEST(RenderList, TheSunsShadowPassTakesCastersOutsideTheView) {
    Scene s;
    s.box("Ahead", {0, 0, 10});
    s.box("Behind", {0, 0, -3});     // out of view but near: its shadow can fall into it
    s.box("FarAway", {0, 0, -400});  // beyond the shadow distance
    auto glow = std::make_shared<Material>("Unlit/Glow");
    s.box("Glow", {1, 0, 10}).set_shared_material(glow);  // unlit parts cast no shadow
    // Built before the sun exists: the same boxes give no shadow pass until there is a directional
    // light.
    EXPECT_FALSE(s.build().has_shadow);
    s.sun();
    const RenderList list = s.build();
    ASSERT_TRUE(list.has_shadow);
    // The two casters are Ahead and Behind, while the two visible objects are Ahead and Glow. The
    // counts match, but the sets differ.
    EXPECT_EQ(list.stats.shadow_casters, 2);
    EXPECT_EQ(list.stats.visible, 2);
    EXPECT_FALSE(drawn(list, "Behind"));
    // A point in front of the camera lands inside the light's clip box.
    const Vec4 p = list.light_view_projection * Vec4(0, 0, 10, 1);
    // Dividing by w gives clip coordinates, where x and y between -1 and 1 are inside the shadow
    // map.
    EXPECT_LT(std::abs(p.x / p.w), 1.0f);
    EXPECT_LT(std::abs(p.y / p.w), 1.0f);
}

TEST(RenderList, ParticlesAndBarsBecomeCameraFacingQuads) {
    Scene s;
    auto& e = s.world.add<ParticleEmitter>("Sparks");
    e.transform().local_position = {0, 0, 10};
    e.rate = 0;
    e.burst = 10;
    e.speed = 0;
    // The burst was set after the emitter joined the world, so play() is what fires it. No frame
    // is stepped, so all 10 particles are still there when the list is built.
    e.play();
    auto& smoke = s.world.add<ParticleEmitter>("Smoke");
    smoke.blend = ParticleBlend::alpha;
    smoke.transform().local_position = {0, 0, -10};  // behind the camera
    smoke.burst = 10;
    smoke.play();
    auto& bar = s.world.add<WorldBar>("Bar");
    bar.transform().local_position = {0, 0, 12};
    bar.fill = 0.5f;
    const RenderList list = s.build();
    EXPECT_EQ(list.additive.size(), 10u * 6);  // six corners a quad
    // Smoke is the one alpha-blended emitter and lies behind the camera, so its quads must be
    // dropped and its particles left out of the count below.
    EXPECT_TRUE(list.alpha.empty());
    EXPECT_EQ(list.stats.particles, 10);
    // Two quads of six corners each; at a fill of 0.5 the bar needs both.
    EXPECT_EQ(list.bars.size(), 12u);  // frame and fill
    EXPECT_EQ(list.stats.bars, 1);
}

TEST(RenderList, OneDrawPerLookMergingMeshesThatShareIt) {
    Scene s;
    s.sun();
    s.box("Crate", {0, 0, 10});
    s.box("Crate 2", {1, 0, 10});
    MeshRenderer& ball = s.box("Ball", {-2, 1, 12});
    ball.mesh = Mesh::primitive(PrimitiveType::sphere);
    // An enemy's own copy of the paint, under another name, draws the same and joins the batch.
    auto copy = std::make_shared<Material>(*s.paint);
    copy->name = "paint (Instance)";
    s.box("Copy", {2, 0, 10}).set_shared_material(copy);
    auto red = std::make_shared<Material>();
    red->set_color(Color{1, 0, 0, 1});
    s.box("Red", {-1, 0, 10}).set_shared_material(red);
    const RenderList list = s.build();

    ASSERT_EQ(list.batches.size(), 2u) << "one for the paint, one for the red";
    const MeshBatch& paint = list.batches[0];
    EXPECT_TRUE(paint.merged);
    EXPECT_EQ(paint.count, 4u);
    const Mesh& cube = *s.cube;
    const Mesh& sphere = *ball.mesh;
    // Three cubes (two crates and the copy) and one sphere, with their indices laid end to end.
    EXPECT_EQ(paint.index_count, 3 * cube.indices.size() + sphere.indices.size());
    EXPECT_FALSE(list.batches[1].merged) << "a single mesh stays instanced";
    EXPECT_EQ(list.batches[1].count, 1u);
    // The merged vertices are in world space: the first crate's first corner moved to its place.
    const uint32_t v0 = list.merged_indices[paint.first_index + 0];
    const MergedVertex& corner = list.merged_vertices[v0];
    // The crate has no rotation or scale, so its matrix only adds its position.
    const Vec3 expected = cube.positions[cube.indices[0]] + Vec3{0, 0, 10};
    EXPECT_FLOAT_EQ(corner.position[0], expected.x);
    EXPECT_FLOAT_EQ(corner.position[2], expected.z);

    // The sun's pass has no materials: every caster in one draw.
    ASSERT_EQ(list.shadow_batches.size(), 1u);
    EXPECT_TRUE(list.shadow_batches[0].merged);
    // The four painted boxes and the red one: colour does not split the shadow pass. With the two
    // batches above, the frame takes 3 draws.
    EXPECT_EQ(list.shadow_batches[0].count, 5u);
    EXPECT_EQ(list.stats.batches + list.stats.shadow_batches, 3);
}

// Both boxes share the paint, so two valid meshes would have merged into one batch. Merging copies
// vertices by index, and index 7 in a mesh of three would read past its arrays; such a mesh has to
// stay in a batch of its own.
TEST(RenderList, AMeshWhoseArraysDoNotFitIsNeverMerged) {
    Scene s;
    s.box("Crate", {0, 0, 10});
    auto broken = std::make_shared<Mesh>();
    broken->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Gives the normals the right length, as the uvs have, so the bad index is the sole reason to
    // refuse the merge.
    broken->normals = broken->positions;
    broken->uvs = {{0, 0}, {1, 0}, {0, 1}};
    broken->indices = {0, 1, 7};  // names a vertex it does not have
    s.box("Broken", {1, 0, 10}).mesh = broken;
    const RenderList list = s.build();
    ASSERT_EQ(list.batches.size(), 2u);
    for (const MeshBatch& b : list.batches) EXPECT_FALSE(b.merged);
}
