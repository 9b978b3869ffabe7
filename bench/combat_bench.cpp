// A level in full fight: N enemy units engaging the robot's three forms, every form's gun and missile
// launcher firing back, and the shots of both sides in flight. One iteration is one frame of 1/60 s:
// fixed steps with physics, the update phase, routines and the end of the frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/quiet.h"
#include "combat/enemies/AI_Contoller.h"
#include "combat/weapon/GunFire.h"
#include "engine/audio/audio.h"
#include "engine/core/object_pool.h"
#include "engine/core/paths.h"
#include "engine/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particles.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

using bench_support::Quiet;

Ref<SceneObject> prefab(Engine& e, const std::string& name) {
    const Result<Ref<SceneObject>> p = e.load_prefab(name);
    if (!p) log_error("bench: " + p.message());
    return p.value_or({});
}

std::shared_ptr<AudioClip> clip(const std::string& path) {
    auto c = std::make_shared<AudioClip>();
    c->asset_path = path;
    return c;
}

Transform& child_at(Engine& e, SceneObject& parent, const std::string& name, const Vec3& at) {
    SceneObject& c = e.create_object(name, &parent);
    c.transform().local_position = at;
    return c.transform();
}

// A template of its own for one fight: the forms aim their shot and missile templates, so fights that
// shared one would send each other's shots across the world.
Ref<SceneObject> prefab_copy(Engine& e, const std::string& name, int copy) {
    if (copy == 0) return prefab(e, name);
    std::ifstream in(assets_dir() / "prefabs" / (name + ".json"));
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Result<Ref<SceneObject>> p = e.load_prefab_text(name + "_" + std::to_string(copy), text);
    if (!p) log_error("bench: " + p.message());
    return p.value_or({});
}

GunFire& add_form(Engine& e, const std::string& name, const std::string& tag, const Vec3& at,
                  SceneObject& aim_point, int fight = 0) {
    SceneObject& form = e.create_object(name);
    form.set_tag(tag);
    form.transform().local_position = at;
    form.add_component<BoxCollider>().size = {1.5f, 2, 1.5f};
    auto& gun = form.add_component<GunFire>();
    gun.health = 1e9f;  // the fight goes on for the whole run
    gun.is_dron = tag == "Zindle";
    gun.Projectile = prefab_copy(e, "PlayerShot", fight);
    gun.Mesile = prefab_copy(e, "PlayerMissile", fight);
    gun.Temp_Target = &aim_point;
    gun.pos1 = &child_at(e, form, "pos1", {-0.5f, 1.2f, 1.2f});
    gun.pos2 = &child_at(e, form, "pos2", {0.5f, 1.2f, 1.2f});
    gun.pos3 = &child_at(e, form, "pos3", {0, 1.6f, 1.2f});
    e.create_object("Flash", &gun.pos1->object()).set_active(false);
    e.create_object("Flash", &gun.pos2->object()).set_active(false);
    gun.GunShot_S = clip("sounds/gun_shot.wav");
    gun.mesile_Fire_s = clip("sounds/missile.wav");
    gun.Mesile_Pos1 = &child_at(e, form, "Mesile_Pos1", {-0.8f, 1.5f, 0.5f});
    gun.Mesile_Pose2 = &child_at(e, form, "Mesile_Pose2", {0.8f, 1.5f, 0.5f});
    return gun;
}

struct UnitAssets {
    Ref<SceneObject> shot, boom;
    std::shared_ptr<AudioClip> shot_clip, boom_clip;
    SceneObject* canvas = nullptr;
};

UnitAssets unit_assets(Engine& e) {
    return {prefab(e, "ShotEnemy"), prefab(e, "EnemyExplosion"), clip("sounds/enemy_shot.wav"),
            clip("sounds/enemy_explosion.wav"), &e.create_object("EnemyBars")};
}

// Where unit `i` of `n` stands, on rings 16, 21, 26 ... units out around the forms.
struct Place {
    float radius, angle;
};

// Three rings whatever the count: at 1,000 units they stand 0.3 to 0.5 apart, inside each other.
Place on_three_rings(int i, int n) {
    return {16.0f + 5.0f * static_cast<float>(i % 3),
            6.2831853f * static_cast<float>(i) / static_cast<float>(n)};
}

// As many rings as keep the room each unit has at 100 units (about 4 units along a ring, 5 between
// rings), each ring holding units in proportion to its length: a bigger fight over a bigger yard.
Place at_constant_density(int i, int n) {
    constexpr float kSpacing = 6.2831853f * (16.0f + 21.0f + 26.0f) / 100.0f;
    auto radius = [](int ring) { return 16.0f + 5.0f * static_cast<float>(ring); };
    int rings = 0;
    float room = 0, radii = 0;
    while (room < static_cast<float>(n)) {
        room += 6.2831853f * radius(rings) / kSpacing;
        radii += radius(rings++);
    }
    int first = 0;
    for (int ring = 0; ring < rings; ++ring) {
        const int count = ring + 1 == rings
                              ? n - first
                              : static_cast<int>(std::lround(static_cast<float>(n) * radius(ring) / radii));
        if (i < first + count)
            return {radius(ring), 6.2831853f *
                                      (static_cast<float>(i - first) + 0.5f * static_cast<float>(ring)) /
                                      static_cast<float>(count)};
        first += count;
    }
    return {radius(rings - 1), 0};
}

// Unit `i` of `n` around the forms standing at `origin`, facing in, with two way points behind it. It
// sees the forms from 14 units beyond its ring (30 for the outer of three rings: as far as a shot
// flies in its 1.5 s).
AI_Contoller& add_unit(Engine& e, int i, int n, GunFire* const forms[3], const UnitAssets& a, float health,
                       bool spread = false, const Vec3& origin = {}) {
    const Place place = spread ? at_constant_density(i, n) : on_three_rings(i, n);
    const float radius = place.radius, angle = place.angle;
    const Vec3 at{radius * std::sin(angle), 0, radius * std::cos(angle)};

    SceneObject& unit = e.create_object("Enemy " + std::to_string(i));
    unit.set_tag("Enemy");
    unit.transform().local_position = origin + at;
    unit.transform().look_at(origin);
    auto& body = unit.add_component<BoxCollider>();
    body.size = {1, 2, 1};
    body.center = {0, 1, 0};
    auto& agent = unit.add_component<NavAgent>();
    agent.speed = 2;

    SceneObject& points = e.create_object("WayPoints " + std::to_string(i));
    child_at(e, points, "A", origin + at * 1.3f);
    child_at(e, points, "B", origin + at * 1.3f + Vec3{3, 0, 0});

    auto& ai = unit.add_component<AI_Contoller>();
    ai.WayPoints = &points;
    ai.PlayerDetectionTreshold = spread ? radius + 14.0f : 30.0f;
    ai.destinationReachedTreshold = 1;
    ai.speed = 20;  // a volley every 0.625 s
    ai.Health = health;
    ai.Projectile = a.shot->get_component<Rigidbody>();
    ai.Explosion = a.boom;
    ai.GunShot_S = a.shot_clip;
    ai.Explosion_Sound = a.boom_clip;
    ai.Pose1 = &child_at(e, unit, "Pose1", {-0.35f, 1.2f, 0.9f});
    ai.Pose2 = &child_at(e, unit, "Pose2", {0.35f, 1.2f, 0.9f});
    e.create_object("Flash", &ai.Pose1->object()).set_active(false);
    e.create_object("Flash", &ai.Pose2->object()).set_active(false);
    ai.EnergyBar = &e.create_object("Bar", a.canvas).add_component<Image>();
    ai.check_index(&forms[i % 3]->object());
    return ai;
}

void add_units(Engine& e, int n, GunFire* const forms[3], bool spread) {
    const UnitAssets a = unit_assets(e);
    for (int i = 0; i < n; ++i) add_unit(e, i, n, forms, a, 1e9f, spread);
}

// A ground big enough for the units and their way points.
void add_ground(Engine& e, int n, bool spread, const Vec3& origin = {}) {
    SceneObject& ground = e.create_object("Ground");
    ground.transform().local_position = origin + Vec3{0, -0.5f, 0};
    const float side = spread ? 2.6f * 1.3f * at_constant_density(n - 1, n).radius : 200.0f;
    ground.add_component<BoxCollider>().size = {std::max(side, 200.0f), 1, std::max(side, 200.0f)};
}

int count_named(Engine& e, const std::string& name) {
    int k = 0;
    e.visit_objects([&](SceneObject& o) {
        if (o.name == name) ++k;
        return true;
    });
    return k;
}

// The three forms of one fight around `origin`, each aiming at the point 40 ahead of them.
std::array<GunFire*, 3> add_forms(Engine& e, const Vec3& origin, int fight = 0) {
    SceneObject& aim_point = e.create_object("Temp_Target");
    aim_point.transform().local_position = origin + Vec3{0, 1, 40};
    return {&add_form(e, "Robot", "Player", origin, aim_point, fight),
            &add_form(e, "Car", "Player", origin + Vec3{5, 0, 2}, aim_point, fight),
            &add_form(e, "Zindle", "Zindle", origin + Vec3{-4, 5, -2}, aim_point, fight)};
}

// Fights of 100 units side by side, this far apart: beyond where any unit sees a form, any form an
// enemy, and any shot flies in its life (an enemy shot goes 60 units in 3 s).
constexpr int kTileUnits = 100;
constexpr float kTileSpacing = 250;

Vec3 tile_origin(int tile) {
    return {kTileSpacing * static_cast<float>(tile % 5), 0, kTileSpacing * static_cast<float>(tile / 5)};
}

// The second argument is the layout: 0 puts the units on three rings whatever their number; 1 spreads
// them over as many rings as keep the 100-unit fight's density, but the outer rings stand farther from
// the forms, so their shots fly longer and the work per unit grows with the count; 2 lays down copies
// of the 100-unit fight of layout 1 side by side, each with its own three forms, out of each other's
// reach, so every unit has the same neighbourhood and the same work at 100 and at 1,000 units and only
// the size of the world differs.
void BM_CombatFrame(benchmark::State& state) {
    Quiet quiet;
    const int n = static_cast<int>(state.range(0));
    const int layout = static_cast<int>(state.range(1));
    Engine engine;
    engine.create_object("Shoot_Audio_Source").add_component<AudioSource>();

    std::vector<std::array<GunFire*, 3>> fights;
    std::vector<std::vector<SceneObject*>> fight_units;
    if (layout == 2) {
        const int tiles = (n + kTileUnits - 1) / kTileUnits;
        const UnitAssets a = unit_assets(engine);
        for (int t = 0; t < tiles; ++t) {
            add_ground(engine, kTileUnits, true, tile_origin(t));
            fights.push_back(add_forms(engine, tile_origin(t), t));
            fight_units.emplace_back();
            for (int i = 0; i < kTileUnits && t * kTileUnits + i < n; ++i)
                fight_units.back().push_back(
                    &add_unit(engine, i, kTileUnits, fights.back().data(), a, 1e9f, true, tile_origin(t))
                         .object());
        }
    } else {
        add_ground(engine, n, layout == 1);
        fights.push_back(add_forms(engine, {}));
        add_units(engine, n, fights.back().data(), layout == 1);
    }
    engine.step();
    for (auto& forms : fights)
        for (GunFire* f : forms) f->Pointer_Down();
    // Into the steady state: every list built, every unit engaged, shots of both sides in the air.
    auto frame = [&] {
        for (auto& forms : fights)
            for (GunFire* f : forms) f->Mesile_Pointer_Down();
        engine.step();
        AudioRecorder::of(engine).clear();
    };
    for (int i = 0; i < 240; ++i) frame();
    // Each fight's forms look only at their own units, as the one player of a level looks at its own;
    // a list of every unit of every fight would make the forms' work grow with the number of fights.
    for (size_t t = 0; t < fight_units.size(); ++t)
        for (GunFire* f : fights[t]) {
            f->Enemies.assign(fight_units[t].begin(), fight_units[t].end());
            f->Cal_Dis.assign(f->Enemies.size(), 0.0f);
        }

    // Shots in flight, sampled now and then outside the timing.
    double enemy_shots = 0, player_shots = 0;
    int samples = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        frame();
        if (++frames % 13 == 0) {  // not in step with the volleys (one every 37.5 frames)
            state.PauseTiming();
            enemy_shots += count_named(engine, "ShotEnemy");
            player_shots += count_named(engine, "PlayerShot") + count_named(engine, "PlayerMissile");
            ++samples;
            state.ResumeTiming();
        }
    }
    state.SetComplexityN(n);
    if (samples > 0) {
        state.counters["enemy_shots_per_unit"] = enemy_shots / samples / n;
        state.counters["player_shots_per_unit"] = player_shots / samples / n;
    }
    state.counters["us_per_unit"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    for (const LogEntry& e : quiet.sink.entries)
        if (e.severity == Severity::error || e.severity == Severity::warning) {
            state.SetLabel(e.text);  // a broken set-up shows here rather than in a quietly cheaper figure
            break;
        }
}
BENCHMARK(BM_CombatFrame)
    ->ArgNames({"units", "layout"})
    ->Args({25, 0})
    ->Args({50, 0})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({100, 2})
    ->Args({1000, 2})
    ->Unit(benchmark::kMicrosecond);

// The same fight where units die: they have 40 health (three strikes of the player's gun), and besides
// what the forms shoot down one unit in every 200 is killed each frame. A dead unit is replaced by a
// fresh one in its place at the end of the frame, so the count stays at N. The second argument spreads
// the units at the density of the 100-unit fight (1) instead of on three rings (0).
void BM_CombatFrameDeaths(benchmark::State& state) {
    Quiet quiet;
    const int n = static_cast<int>(state.range(0));
    const bool spread = state.range(1) != 0;
    Engine engine;
    engine.create_object("Shoot_Audio_Source").add_component<AudioSource>();
    add_ground(engine, n, spread);
    SceneObject& aim_point = engine.create_object("Temp_Target");
    aim_point.transform().local_position = {0, 1, 40};
    GunFire* forms[3] = {&add_form(engine, "Robot", "Player", {0, 0, 0}, aim_point),
                         &add_form(engine, "Car", "Player", {5, 0, 2}, aim_point),
                         &add_form(engine, "Zindle", "Zindle", {-4, 5, -2}, aim_point)};
    const UnitAssets assets = unit_assets(engine);
    std::vector<Ref<AI_Contoller>> units;
    std::vector<Ref<SceneObject>> points;  // each unit's way points, removed with their unit
    for (int i = 0; i < n; ++i) units.emplace_back(&add_unit(engine, i, n, forms, assets, 40, spread));
    for (auto& u : units) points.push_back(u->WayPoints);
    engine.step();
    for (GunFire* f : forms) f->Pointer_Down();

    double deaths = 0, kill_budget = 0;
    size_t next_kill = 0;
    auto frame = [&] {
        for (GunFire* f : forms) f->Mesile_Pointer_Down();
        for (kill_budget += n / 200.0; kill_budget >= 1; kill_budget -= 1) {
            next_kill = (next_kill + 7919) % units.size();
            if (AI_Contoller* ai = units[next_kill].get()) ai->Health = 0;
        }
        engine.step();
        for (size_t i = 0; i < units.size(); ++i)
            if (!units[i]) {
                if (SceneObject* old = points[i].get()) engine.destroy(*old);
                units[i] =
                    Ref<AI_Contoller>(&add_unit(engine, static_cast<int>(i), n, forms, assets, 40, spread));
                points[i] = units[i]->WayPoints;
                ++deaths;
            }
        AudioRecorder::of(engine).clear();
    };
    for (int i = 0; i < 240; ++i) frame();  // into the steady state
    deaths = 0;
    const size_t reused = ObjectPool::of(engine).reuse_count();
    for (auto _ : state) frame();
    state.SetComplexityN(n);
    state.counters["deaths_per_frame"] = deaths / static_cast<double>(state.iterations());
    // What the world holds at the end, per unit, to show the fight grows in proportion.
    double objects = 0, particles = 0;
    engine.visit_objects([&](SceneObject&) { return ++objects, true; });
    for (ParticleEmitter* p : engine.find_objects_of_type<ParticleEmitter>())
        particles += static_cast<double>(p->live_count());
    state.counters["objects_per_unit"] = objects / n;
    state.counters["colliders_per_unit"] =
        static_cast<double>(engine.module<PhysicsWorld>().collider_count()) / n;
    state.counters["particles_per_unit"] = particles / n;
    state.counters["reused_per_frame"] =  // shots and sparks taken from the pool instead of made
        static_cast<double>(ObjectPool::of(engine).reuse_count() - reused) /
        static_cast<double>(state.iterations());
}
BENCHMARK(BM_CombatFrameDeaths)
    ->ArgNames({"units", "spread"})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
