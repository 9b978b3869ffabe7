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

// Passes on every line but the plain messages: the terminal's share when a log file takes the log.
class WarningsAndErrors : public engine::LogSink {
  public:
    explicit WarningsAndErrors(engine::LogSink& to) : to_(to) {}
    void write(const engine::LogEntry& entry) override {
        if (entry.severity != engine::Severity::message) to_.write(entry);
    }

  private:
    engine::LogSink& to_;
};

}  // namespace robot_game
