#pragma once
// While it lives, the log's lines go to a capture in memory.
#include "engine/core/log.h"

namespace bench_support {

struct Quiet {
    engine::CaptureSink sink;
    Quiet() { engine::Log::instance().add_sink(&sink); }
    ~Quiet() { engine::Log::instance().remove_sink(&sink); }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;
};

}  // namespace bench_support
