#pragma once
// A log sink added for a scope.
#include "engine/core/log.h"

namespace robot_game {

class SinkGuard {
  public:
    explicit SinkGuard(engine::LogSink* sink) : sink_(sink) { engine::Log::instance().add_sink(sink); }
    ~SinkGuard() { engine::Log::instance().remove_sink(sink_); }
    SinkGuard(const SinkGuard&) = delete;
    SinkGuard& operator=(const SinkGuard&) = delete;

  private:
    engine::LogSink* sink_;
};

}  // namespace robot_game
