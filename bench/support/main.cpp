// The benchmarks' main: registers every layer, in layer order, then runs.
#include <benchmark/benchmark.h>

#include "app/register_layers.h"

int main(int argc, char** argv) {
    robot_game::register_game_layers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
