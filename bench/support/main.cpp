// The benchmarks' main: registers every layer, in layer order, then runs.
#include <benchmark/benchmark.h>

#include "ads/adapters/register_adapter_types.h"
#include "ads/mediation/base/register_types.h"
#include "ads/mediation/register_types.h"
#include "engine/register_types.h"
#include "gameplay/register_types.h"
#include "platform/register_types.h"

// Types are registered before any benchmark runs, since the benchmarks create components and load
// scenes. Initialize() takes the library's own flags out of argv, so whatever is left counts as
// unrecognized and ends the process with 1.
int main(int argc, char** argv) {
    engine::register_types();
    platform::register_types();
    Quillon::Base::register_types();
    Quillon::Adpater::register_types();
    Quillon::register_types();
    game::register_types();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
