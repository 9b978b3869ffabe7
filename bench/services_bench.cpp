// One fixed step of a busy level: nav agents patrolling round obstacles and projectiles in flight.
// Each frame is one physics step (frame time = fixed step), so a frame is what one fixed step costs
// with the per-frame agent walk included. A shot that reaches its post is spent, as in play; it is
// switched off and on after the step (re-armed toward the other post), so every shot stays in flight
// and a row whose shots stop flying fails instead of timing nothing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/quiet.h"
#include "engine/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "platform/projectile/projectile_effect.h"
#if __has_include("engine/nav/nav_cache.h")
#include "engine/nav/nav_cache.h"
// Defined only where the header exists, so the benchmark also compiles in a tree that has no nav
// cache.
#define HAS_NAV_CACHE 1
#endif

using namespace engine;
using platform::ProjectileEffect;

namespace {

using bench_support::Quiet;

constexpr float kHalf = 50;  // the arena is 100 x 100

// Stays 2 units inside the edge, so x and z run from -48 to 48, at the height of the ground's top.
// The point may fall inside a block, which is why callers pass it through sample_position().
Vec3 random_point(Engine& e) {
    return {e.random().range(-kHalf + 2, kHalf - 2), 0, e.random().range(-kHalf + 2, kHalf - 2)};
}

// Walks its agent to one random point after another, as a patrolling enemy does.
class Patrol : public Behaviour {
  public:
    // The agent pointer is used unchecked from here on, so a NavAgent must be on the same object
    // before this runs.
    void start() override {
        agent_ = get_component<NavAgent>();
        pick();
    }
    // Also picks again when there is no path, so an agent whose target gave none does not stand
    // idle for the rest of the run.
    void update() override {
        if (distance(transform().position(), agent_->destination()) < 1.0f || !agent_->has_path()) pick();
    }

  private:
    void pick() {
        auto& nav = engine().module<NavWorld>();
        // The bound keeps a crowded mesh from stalling the frame. If all ten tries miss, the old
        // destination stays and a later update tries again.
        for (int tries = 0; tries < 10; ++tries)
            if (auto p = nav.sample_position(random_point(engine()), 1.0f)) {
                agent_->set_destination(*p);
                return;
            }
    }
    NavAgent* agent_ = nullptr;
};

struct Level {
    Quiet quiet;
    Engine engine{[] {
        EngineConfig c;
        c.frame_time = 0.02;
        return c;
    }()};
    SceneObject* posts[2] = {};
    std::vector<ProjectileEffect*> arrived;  // spent this step, re-armed after it

    Level(int agents, int projectiles) {
        SceneObject& ground = engine.create_object("Ground");
        ground.transform().local_position = {0, -0.5f, 0};
        ground.add_component<BoxCollider>().size = {2 * kHalf, 1, 2 * kHalf};
        for (int i = 0; i < 16; ++i) {
            SceneObject& block = engine.create_object("Block");
            block.transform().local_position = {-37.5f + 25.0f * (i % 4), 1, -37.5f + 25.0f * (i / 4)};
            block.add_component<BoxCollider>().size = {6, 2, 6};
        }
        engine.module<NavWorld>().rebuild();

        for (int i = 0; i < agents; ++i) {
            SceneObject& unit = engine.create_object("Enemy");
            unit.set_tag("Enemy");
            Vec3 at = random_point(engine);
            if (auto p = engine.module<NavWorld>().sample_position(at, 5.0f)) at = *p;
            unit.transform().local_position = at;
            auto& body = unit.add_component<CapsuleCollider>();
            body.center = {0, 1, 0};
            unit.add_component<NavAgent>().speed = 3.5f;
            unit.add_component<Patrol>();
        }

        // Shots shuttle between two posts above the blocks; a shot that arrives turns round.
        for (int i = 0; i < 2; ++i) {
            posts[i] = &engine.create_object("Post");
            posts[i]->transform().local_position = {i ? 20.0f : -20.0f, 3, 0};
        }
        for (int i = 0; i < projectiles; ++i) {
            SceneObject& shot = engine.create_object("Shot");
            shot.transform().local_position = {engine.random().range(-20.0f, 20.0f), 3,
                                               engine.random().range(-kHalf, kHalf)};
            auto& fx = shot.add_component<ProjectileEffect>();
            fx.target = Ref<SceneObject>(posts[i % 2]);
            fx.move_speed = 20;
            fx.destroy_on_strike = false;
            fx.deactivate_on_strike = false;
            fx.add_collision_listener(
                [this](ProjectileEffect& e, const std::optional<RaycastHit>&) { arrived.push_back(&e); });
        }
        for (int f = 0; f < 50; ++f) step();  // starts done, first paths planned
    }

    // One fixed step, then the shots that arrived turn round and fly again.
    void step() {
        engine.step();
        for (ProjectileEffect* e : arrived) {
            e->target = Ref<SceneObject>(e->target.get() == posts[0] ? posts[1] : posts[0]);
            e->set_enabled(false);
            e->set_enabled(true);
        }
        arrived.clear();
    }

    int flying() {
        int n = 0;
        for (ProjectileEffect* fx : engine.find_objects_of_type<ProjectileEffect>()) n += !fx->struck();
        return n;
    }
};

void BM_FixedStep(benchmark::State& state) {
    const int agents = static_cast<int>(state.range(0));
    const int projectiles = static_cast<int>(state.range(1));
    Level level(agents, projectiles);
    // Shots in flight, sampled every 64 steps outside the timing.
    double flying_sum = 0;
    int samples = 0, steps = 0;
    for (auto _ : state) {
        level.step();
        benchmark::ClobberMemory();
        if (++steps % 64 == 0) {
            state.PauseTiming();
            flying_sum += level.flying();
            ++samples;
            state.ResumeTiming();
        }
    }
    const int flying = level.flying();
    flying_sum += flying;
    ++samples;
    const double mean_flying = flying_sum / samples;
    if (projectiles > 0 && mean_flying < 0.9 * projectiles)
        state.SkipWithError(("only " + std::to_string(mean_flying) + " of " + std::to_string(projectiles) +
                             " shots in flight: the row would not measure its projectiles")
                                .c_str());
    int walking = 0;
    for (NavAgent* a : level.engine.find_objects_of_type<NavAgent>()) walking += a->has_path();
    state.counters["agents"] = agents;
    state.counters["projectiles"] = projectiles;
    state.counters["walking"] = walking;
    state.counters["flying"] = mean_flying;
}
BENCHMARK(BM_FixedStep)
    ->ArgNames({"agents", "projectiles"})
    ->Args({50, 500})
    ->Args({100, 500})
    ->Args({200, 500})
    ->Args({200, 0})
    ->Args({2000, 0})
    ->Args({0, 500})
    ->Unit(benchmark::kMicrosecond);

// Building the nav mesh of the same level, as a scene load does without a cached one.
void BM_BuildNavMesh(benchmark::State& state) {
    Level level(0, 0);
    auto& nav = level.engine.module<NavWorld>();
#ifdef HAS_NAV_CACHE
    nav_cache::set_dir({});
#endif
    for (auto _ : state) {
#ifdef HAS_NAV_CACHE
        // Without this, a rebuild could be answered from what the one before left in memory. Its
        // own cost is part of the time.
        nav_cache::clear_memory();
#endif
        if (!nav.rebuild()) state.SkipWithError("no nav mesh");
    }
    // The mesh may be null after a failed rebuild, which then counts as 0 polygons.
    state.counters["polygons"] = nav.mesh() ? nav.mesh()->polygon_count() : 0;
}
BENCHMARK(BM_BuildNavMesh)->Unit(benchmark::kMillisecond);

}  // namespace
