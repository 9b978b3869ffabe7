// How fast the bot plays level 0 headless: simulated seconds of play per second of real time. The goal
// is at least 10 times real time (aim: 100 times).
#include <benchmark/benchmark.h>

#include <sstream>

#include "app/bot/bot.h"
#include "engine/core/engine.h"

static void BM_BotLevelZero(benchmark::State& state) {
    double played = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        engine::EngineConfig config;
        robot_game::run_bot({0}, robot_game::BotStyle::play, 1, config, out, err);
        // "level 0: completed in S s" — every run of seed 1 plays the same seconds.
        const std::string line = out.str();
        const size_t at = line.find(" in ");
        if (at != std::string::npos) played += std::stod(line.substr(at + 4));
    }
    state.counters["sim_s_per_s"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BotLevelZero)->Unit(benchmark::kMillisecond)->MinTime(2);
