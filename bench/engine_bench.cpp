// The engine core's hot paths: the update phase against a bare loop, and scene loading.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "bench/support/quiet.h"
#include "engine/engine.h"

using namespace engine;

namespace {

// Times a trivial behaviour through the engine's update phase and through direct virtual calls, so
// the gap between the two item rates shows what the engine adds per call. Both fill an engine with
// equally many objects and step once before timing. The loading benchmark writes a JSON scene that
// names the same component, then loads that file on each iteration.
class Spinner : public Behaviour {
  public:
    float angle = 0;
    float speed = 1;
    void update() override { angle += speed; }
};

}  // namespace

// The type and field strings must match the ones write_big_scene puts in its JSON.
ENGINE_COMPONENT(Spinner, "BenchSpinner") {
    t.field("angle", &Spinner::angle);
    t.field("speed", &Spinner::speed);
}

namespace {

using bench_support::Quiet;

constexpr int kBehaviours = 10000;

void BM_UpdatePhase(benchmark::State& state) {
    engine::register_type<Spinner>();
    Engine engine;
    for (int i = 0; i < kBehaviours; ++i) engine.create_object("S").add_component<Spinner>();
    engine.step();  // runs the start() calls
    for (auto _ : state) {
        engine.run_update_phase();
        // Makes the compiler treat the angles as read, so the updates can't be optimised away.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_UpdatePhase);

// The floor: virtual update() over the same objects, nothing else.
void BM_BareVirtualLoop(benchmark::State& state) {
    engine::register_type<Spinner>();
    Engine engine;
    std::vector<Behaviour*> all;
    for (int i = 0; i < kBehaviours; ++i) all.push_back(&engine.create_object("S").add_component<Spinner>());
    // Same warm-up as BM_UpdatePhase, keeping start() out of the timed loop.
    engine.step();
    for (auto _ : state) {
        for (Behaviour* b : all) b->update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_BareVirtualLoop);

std::filesystem::path write_big_scene(int objects) {
    const auto path = std::filesystem::temp_directory_path() / "robot-game-bench-scene.json";
    std::ofstream out(path);
    out << "{\"objects\": [";
    for (int i = 0; i < objects; ++i) {
        if (i) out << ",";
        // Object 725 gets x = 725 and a middle rotation of 725 % 360 = 5.
        out << "{\"name\": \"Object " << i << "\", \"tag\": \"Enemy\", \"transform\": {\"position\": [" << i
            << ", 0, 1], \"rotation\": [0, " << (i % 360)
            << ", 0]}, \"components\": [{\"type\": \"BenchSpinner\", "
            << "\"fields\": {\"angle\": " << i << ", \"speed\": 2}}]}";
    }
    out << "]}";
    // The stream's destructor flushes and closes the file on return, before the caller loads it;
    // the caller deletes it.
    return path;
}

void BM_LoadScene(benchmark::State& state) {
    engine::register_type<Spinner>();
    Quiet quiet;
    const int n = static_cast<int>(state.range(0));
    const auto path = write_big_scene(n);
    Engine engine;
    for (auto _ : state) {
        const std::string error = engine.load_scene_file(path, "Big").message();
        if (!error.empty()) state.SkipWithError(error.c_str());
    }
    state.SetItemsProcessed(state.iterations() * n);
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadScene)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
