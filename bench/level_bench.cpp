// What a real level costs when it starts: loading a big scene with colliders, a hierarchy and a nav
// world, the first second of the shipped level 0, and taking one collider out of a crowded world.
// Builds with and without the nav mesh cache (the older engine has none), so the same file measures
// both.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/quiet.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#if __has_include("engine/nav/nav_cache.h")
#include "engine/nav/nav_cache.h"
#define HAS_NAV_CACHE 1
#endif
#if __has_include("engine/nav/nav_baked.h")
#include "engine/nav/nav_baked.h"
#define HAS_BAKED_NAV 1
#endif

using namespace engine;

namespace {

using bench_support::Quiet;

void forget_cached_meshes() {
#ifdef HAS_NAV_CACHE
    nav_cache::clear_memory();
#endif
}

// The nav meshes baked with the levels: used, or ignored as if none were shipped.
void use_baked_meshes([[maybe_unused]] bool use) {
#ifdef HAS_BAKED_NAV
    nav_cache::use_baked(use);
#endif
}

void no_cache_files() {
#ifdef HAS_NAV_CACHE
    nav_cache::set_dir({});
#endif
}

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double wall_seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A scene of `n` objects in groups of ten: a parent with a box collider and nine children, each with
// a box collider of its own, spread over a 200 x 200 ground; one nav agent makes it a nav world.
std::filesystem::path write_scene(int n) {
    const auto path = std::filesystem::temp_directory_path() / ("level_bench_" + std::to_string(n) + ".json");
    std::ofstream out(path);
    out << R"({"objects": [{"name": "Ground", "transform": {"position": [0, -0.5, 0]},)"
        << R"( "components": [{"type": "BoxCollider", "fields": {"size": [200, 1, 200]}}]},)"
        << R"({"name": "Walker", "components": [{"type": "NavAgent"}]})";
    for (int g = 0; g < n / 10; ++g) {
        const float x = -95.0f + static_cast<float>(g % 25) * 7.9f;
        const float z = -95.0f + static_cast<float>(g / 25) * 7.9f;
        out << R"(, {"name": "Block )" << g << R"(", "transform": {"position": [)" << x << ", 0.5, " << z
            << R"(]}, "components": [{"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}], "children": [)";
        for (int c = 0; c < 9; ++c) {
            out << (c ? ", " : "") << R"({"name": "Part )" << c << R"(", "transform": {"position": [)"
                << 0.3f * static_cast<float>(c % 3) << ", " << 0.5f + 0.2f * static_cast<float>(c / 3)
                << R"(, 0]}, "components": [{"type": "BoxCollider", "fields": {"size": [0.2, 0.2, 0.2]}}]})";
        }
        out << "]}";
    }
    out << "]}";
    return path;
}

// Loading the scene (the previous copy is unloaded first). Argument 1: the nav mesh is in the cache
// from an earlier load; 0: it is built on every load.
void BM_LoadLevelScene(benchmark::State& state) {
    Quiet quiet;
    no_cache_files();
    const int n = static_cast<int>(state.range(0));
    const bool cached = state.range(1) != 0;
    const auto file = write_scene(n);
    Engine engine;
    engine.module<NavWorld>();  // a nav world: its mesh is made as the scene loads
    (void)engine.load_scene_file(file, "bench");
    for (auto _ : state) {
        if (!cached) forget_cached_meshes();
        const std::string error = engine.load_scene_file(file, "bench").message();
        if (!error.empty()) state.SkipWithError(error.c_str());
    }
    const NavWorld* nav = engine.find_module<NavWorld>();
    state.counters["colliders"] = static_cast<double>(engine.module<PhysicsWorld>().collider_count());
    state.counters["polygons"] = nav && nav->mesh() ? nav->mesh()->polygon_count() : 0;
    std::filesystem::remove(file);
}
BENCHMARK(BM_LoadLevelScene)
    ->ArgNames({"objects", "cached"})
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Unit(benchmark::kMillisecond);

// A shipped level from the press of Play: the player's tap on the button is a press and a release
// through the input system, so the frames timed are the ones the click runs in (the release's frame
// starts the level) and the second after it, frame by frame. The figure per iteration is those frames
// together; the counters give the longest frame (wall and this thread's CPU). Arguments: the level,
// and where its nav mesh comes from: 0 built at the click, 1 kept in memory from an earlier start,
// 2 the file baked with the levels (the older engine has none and builds).
enum class MeshSource { built, memory, baked };

void BM_LevelStart(benchmark::State& state) {
    Quiet quiet;
    no_cache_files();
    const int level_number = static_cast<int>(state.range(0));
    const auto source = static_cast<MeshSource>(state.range(1));
    use_baked_meshes(source == MeshSource::baked);
    double longest_wall = 0, longest_cpu = 0, sum_longest_wall = 0, sum_longest_cpu = 0, enemies = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (source != MeshSource::memory) forget_cached_meshes();
        auto engine = std::make_unique<Engine>();
        engine->prefs().set_int("Level", level_number);
        std::string error = engine->load_scene_now("gameplay_new").message();
        engine->run_seconds(0.5);  // the objective panel is up
        SceneObject* play = engine->find("UICamera/MenuCanvas/PlayBtn");
        const UIRect* rect = play ? play->get_component<UIRect>() : nullptr;
        if (!error.empty() || !rect) {
            state.SkipWithError(error.empty() ? "no Play button" : error.c_str());
            break;
        }
        const UIRect::ScreenRect r = rect->screen_rect(engine->module<UiSystem>().screen());
        const Vec2 at{r.x + 0.5f * r.w, r.y + 0.5f * r.h};
        state.ResumeTiming();
        double frame_wall = 0, frame_cpu = 0;
        for (int f = 0; f < 62; ++f) {
            if (f < 2) Input::set_pointer(at, f == 0);  // pressed, then released: the click
            const double w0 = wall_seconds(), c0 = thread_cpu_seconds();
            engine->step();
            frame_wall = std::max(frame_wall, wall_seconds() - w0);
            frame_cpu = std::max(frame_cpu, thread_cpu_seconds() - c0);
        }
        state.PauseTiming();
        SceneObject* level = engine->find("Level " + std::to_string(level_number));
        if (!level || !level->active_in_hierarchy() || engine->find_all_with_tag("Enemy").empty()) {
            state.SkipWithError("the level did not start");
            break;
        }
        enemies = static_cast<double>(engine->find_all_with_tag("Enemy").size());
        longest_wall = std::max(longest_wall, frame_wall);
        longest_cpu = std::max(longest_cpu, frame_cpu);
        sum_longest_wall += frame_wall;
        sum_longest_cpu += frame_cpu;
        ++runs;
        engine.reset();
        state.ResumeTiming();
    }
    use_baked_meshes(true);
    if (runs > 0) {
        state.counters["longest_ms"] = 1e3 * sum_longest_wall / runs;
        state.counters["longest_cpu_ms"] = 1e3 * sum_longest_cpu / runs;
        state.counters["worst_ms"] = 1e3 * longest_wall;
        state.counters["worst_cpu_ms"] = 1e3 * longest_cpu;
        state.counters["enemies"] = enemies;
    }
}
BENCHMARK(BM_LevelStart)
    ->ArgNames({"level", "mesh"})
    ->ArgsProduct({{0, 9}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// One collider switched off and on among n static boxes (and a ground and a trigger), with its share
// of the steps that follow, where the broadphase may finish some of the work (as Bullet files them by
// default, a new proxy joins the tree of resting ones two steps later, and that tree is re-optimised
// after such moves). An iteration is a batch of 64 followed by three steps (a step a frame); its time
// (per batch) is the batch's thread CPU time less three steps of the same world without removals
// (measured before the batches, once the world has settled). Before any of it every box is switched off and
// on twice, so the world's memory is as shuffled as removals leave it. Counters: `removal_us` that time per
// removal (the goal's figure), `calls_us` the switching calls alone (what the older form of this benchmark
// timed), `idle_step_us` a step without removals (before and after the batches, averaged) and
// `net_us` the removal's time against that average.
constexpr int kRemovalBatch = 64;
constexpr int kStepsAfterBatch = 3;

void BM_RemoveCollider(benchmark::State& state) {
    Quiet quiet;
    const int n = static_cast<int>(state.range(0));
    EngineConfig config;
    config.frame_time = 0.02;
    Engine engine(config);
    SceneObject& ground = engine.create_object("Ground");
    ground.transform().local_position = {0, -0.5f, 0};
    ground.add_component<BoxCollider>().size = {400, 1, 400};
    SceneObject& zone = engine.create_object("Zone");
    auto& trigger = zone.add_component<BoxCollider>();
    trigger.size = {20, 4, 20};
    trigger.is_trigger = true;
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < n; ++i) {
        SceneObject& o = engine.create_object("Box");
        o.transform().local_position = {-190.0f + static_cast<float>(i % 100) * 3.8f, 0.5f,
                                        -190.0f + static_cast<float>(i / 100 % 100) * 3.8f};
        boxes.push_back(&o.add_component<BoxCollider>());
    }
    size_t next = 0;
    auto toggle = [&] {
        BoxCollider* c = boxes[next];
        next = (next + 7919) % boxes.size();
        c->set_enabled(false);
        c->set_enabled(true);
    };
    for (size_t i = 0; i < 2 * boxes.size(); ++i) toggle();
    // Steps without removals, once the world has settled from earlier ones.
    auto idle_step = [&] {
        engine.run_frames(150);
        const double t0 = thread_cpu_seconds();
        engine.run_frames(200);
        return (thread_cpu_seconds() - t0) / 200;
    };
    const double idle_before = idle_step();
    double calls = 0, batches = 0;
    int64_t count = 0;
    for (auto _ : state) {
        const double t0 = thread_cpu_seconds();
        for (int k = 0; k < kRemovalBatch; ++k) toggle();
        const double t1 = thread_cpu_seconds();
        engine.run_frames(kStepsAfterBatch);
        const double t2 = thread_cpu_seconds();
        calls += t1 - t0;
        batches += t2 - t0;
        ++count;
        state.SetIterationTime(t2 - t0 - kStepsAfterBatch * idle_before);
    }
    const double idle = (idle_before + idle_step()) / 2;
    const double removals = static_cast<double>(count) * kRemovalBatch;
    state.counters["colliders"] = static_cast<double>(engine.module<PhysicsWorld>().collider_count());
    state.counters["removal_us"] =
        1e6 * (batches - static_cast<double>(count) * kStepsAfterBatch * idle_before) / removals;
    state.counters["calls_us"] = 1e6 * calls / removals;
    state.counters["net_us"] =
        1e6 * (batches - static_cast<double>(count) * kStepsAfterBatch * idle) / removals;
    state.counters["idle_step_us"] = 1e6 * idle;
}
BENCHMARK(BM_RemoveCollider)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
