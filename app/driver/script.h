#pragma once
// Scripted runs: timed steps read from a JSON file (see README.md, "Scripted runs").
#include <nlohmann/json.hpp>

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/bot/bot.h"
#include "engine/core/engine.h"

namespace robot_game {

struct StepKind;

struct ScriptStep {
    double at = 0;        // unscaled seconds since the start of the run
    int64_t frame = -1;   // or a frame number
    nlohmann::json step;  // the step's own keys
    size_t index = 0;
    const StepKind* kind = nullptr;
};

class Script {
  public:
    // Parses a script document, or says why it is not a script.
    engine::Result<> parse(const nlohmann::json& doc);
    // Runs every step that is due; returns "" or the failure that ends the run.
    std::string run_due(engine::Engine& engine, std::ostream& out);
    bool finished() const { return next_ >= steps_.size() && !bot_; }
    // What "expect_log" steps look through.
    void set_log(const engine::CaptureSink* log) { log_ = log; }
    double last_time() const;
    const engine::CaptureSink* log() const { return log_; }
    // A "bot" step: the bot plays the running level from `at` on; the later steps wait for its end.
    std::string start_bot(engine::Engine& engine, BotStyle style, double at);

  private:
    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    const engine::CaptureSink* log_ = nullptr;
    std::optional<Bot> bot_;  // playing a "bot" step
    double bot_over_at_ = -1;
    double bot_started_at_ = 0;
};

// An object by path from the top level, inactive ones included.
engine::SceneObject* find_any(engine::Engine& engine, std::string_view path);

}  // namespace robot_game
