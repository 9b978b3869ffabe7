// CPU cost of one frame's submission: culling the mesh renderers against the camera and the sun's
// shadow box, grouping them into instanced batches with their matrices, and building the particle and
// bar quads. This is what the renderer works out before its GL calls; it needs no GPU.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/quiet.h"
#include "engine/engine.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/render_list.h"
#include "engine/render/render_settings.h"
#include "engine/render/world_bar.h"
#include "gameplay/GamePlayManager.h"

using namespace engine;

namespace {

using bench_support::Quiet;

// A camera over a field of `visible` renderers in front of it and as many behind, a sun with shadows,
// a health bar every tenth object and `particles` live particles in 20 emitters.
Camera& build_scene(Engine& e, int visible, int particles) {
    SceneObject& sun = e.create_object("Sun");
    sun.transform().set_euler_angles({38, -35, 0});
    sun.add_component<Light>().type = LightType::directional;
    sun.add_component<RenderSettings>();
    SceneObject& eye = e.create_object("Camera");
    eye.transform().local_position = {0, 6, -12};
    eye.transform().set_euler_angles({15, 0, 0});
    Camera& cam = eye.add_component<Camera>();
    cam.far_plane = 300;

    // Four shared meshes, as the asset loader shares a mesh among every renderer that names it.
    const std::shared_ptr<Mesh> shapes[] = {
        Mesh::primitive(PrimitiveType::cube), Mesh::primitive(PrimitiveType::sphere),
        Mesh::primitive(PrimitiveType::cylinder), Mesh::primitive(PrimitiveType::capsule)};
    std::vector<std::shared_ptr<Material>> paints;
    for (int i = 0; i < 6; ++i) {
        auto m = std::make_shared<Material>();
        m->set_color(Color{0.2f + 0.1f * static_cast<float>(i), 0.5f, 0.6f, 1});
        paints.push_back(m);
    }
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < visible; ++i) {
            // Rows across the view in front; the same rows behind the camera, culled.
            const float x = static_cast<float>(i % 20 - 10) * 1.5f;
            const float z = 4.0f + static_cast<float>(i / 20) * 4.0f;
            SceneObject& o = e.create_object("Prop");
            o.transform().local_position = {x, 0.5f, side == 0 ? z : -z - 40};
            auto& r = o.add_component<MeshRenderer>();
            r.mesh = shapes[i % 4];
            r.set_shared_material(paints[static_cast<size_t>(i) % paints.size()]);
            if (i % 10 == 0) o.add_component<WorldBar>();
        }
    for (int k = 0; k < 20; ++k) {
        SceneObject& o = e.create_object("Effect");
        o.transform().local_position = {static_cast<float>(k - 10) * 3, 1, 20};
        auto& fx = o.add_component<ParticleEmitter>();
        fx.rate = 0;
        fx.lifetime = 1000;
        fx.max_particles = particles / 20;
        fx.emit(particles / 20);
    }
    return cam;
}

void BM_SubmitFrame(benchmark::State& state) {
    Quiet quiet;
    Engine engine;
    Camera& cam = build_scene(engine, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    engine.step();
    RenderListBuilder builder;
    RenderList list;
    for (auto _ : state) {
        builder.build(engine, cam, 16.0f / 9.0f, list);
        benchmark::DoNotOptimize(list.instances.data());
    }
    state.counters["visible"] = list.stats.visible;
    state.counters["culled"] = list.stats.culled;
    state.counters["batches"] = list.stats.batches;
    state.counters["shadow_casters"] = list.stats.shadow_casters;
    state.counters["particles"] = list.stats.particles;
}
BENCHMARK(BM_SubmitFrame)->Args({300, 2000})->Args({150, 1000})->Unit(benchmark::kMicrosecond);

// The game's heaviest level just after START: the gameplay scene with the level of the most live mesh
// renderers under way, seen through its active camera, with 2,000 particles in the air.
int start_level(Engine& engine, int level) {
    engine.prefs().set_int("Level", level);
    if (!engine.load_scene_now("gameplay_new")) return -1;
    engine.step();
    auto* game = engine.find("GameController")
                     ? engine.find("GameController")->get_component<GamePlayManager>()
                     : nullptr;
    if (!game) return -1;
    game->start_game();
    for (int i = 0; i < 5; ++i) engine.step();
    int live = 0;
    for (MeshRenderer* r : engine.find_objects_of_type<MeshRenderer>())
        live += r->is_live() && r->mesh ? 1 : 0;
    return live;
}

void BM_SubmitHeaviestLevel(benchmark::State& state) {
    Quiet quiet;
    Engine engine;
    int heaviest = 0, most = -1;
    for (int level = 0; level < 10; ++level)
        if (const int n = start_level(engine, level); n > most) most = n, heaviest = level;
    if (most < 0 || start_level(engine, heaviest) < 0) {
        state.SkipWithError("cannot start a level of the gameplay scene");
        return;
    }
    SceneObject& fx = engine.create_object("Effects");
    Camera* cam = Camera::main();
    if (!cam) {
        state.SkipWithError("no camera");
        return;
    }
    fx.transform().set_position(cam->transform().position() + cam->transform().forward() * 15.0f);
    auto& emitter = fx.add_component<ParticleEmitter>();
    emitter.rate = 0;
    emitter.lifetime = 1000;
    emitter.spread = 360;
    emitter.speed = 0.001f;
    emitter.emit_radius = 6;
    emitter.max_particles = 2000;
    emitter.emit(2000);
    RenderListBuilder builder;
    RenderList list;
    for (auto _ : state) {
        builder.build(engine, *cam, 16.0f / 9.0f, list);
        benchmark::DoNotOptimize(list.instances.data());
    }
    state.counters["level"] = heaviest;
    state.counters["candidates"] = list.stats.candidates;
    state.counters["visible"] = list.stats.visible;
    state.counters["batches"] = list.stats.batches;
    state.counters["shadow_casters"] = list.stats.shadow_casters;
    state.counters["particles"] = list.stats.particles;
}
BENCHMARK(BM_SubmitHeaviestLevel)->Unit(benchmark::kMicrosecond);

// The particles' own update: 2,000 live particles moved, aged and replaced by rate.
void BM_SimulateParticles(benchmark::State& state) {
    Quiet quiet;
    Engine engine;
    SceneObject& o = engine.create_object("Smoke");
    auto& fx = o.add_component<ParticleEmitter>();
    fx.rate = 2000;
    fx.lifetime = 1;
    fx.gravity = -1;
    fx.drag = 0.5f;
    fx.max_particles = 2000;
    fx.simulate(1.0f);
    for (auto _ : state) fx.simulate(1.0f / 60.0f);
    state.counters["live"] = static_cast<double>(fx.live_count());
}
BENCHMARK(BM_SimulateParticles)->Unit(benchmark::kMicrosecond);

}  // namespace
