#pragma once
// The bot: plays a level of a gameplay scene as a person at the keyboard would. It reads the scene
// to choose where to go and what to shoot at, as a player reads the screen, and acts only through the
// player's inputs: the keys of the input map (which press the on-screen buttons) and the movement
// axes and keys. It sets no field and calls no game method.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace robot_game {

enum class BotStyle { play, idle };

class Bot {
  public:
    Bot(BotStyle style, uint64_t seed) : style_(style), rng_(seed) {}

    // Before each frame: looks at the scene and sets the inputs for the frame.
    void act(engine::Engine& engine);
    // The level ended: its complete or fail panel is up.
    bool level_over(engine::Engine& engine) const;
    bool completed(engine::Engine& engine) const;
    // Seconds from the start button to the end of the level (or until now).
    double play_seconds(const engine::Engine& engine) const;
    float last_health() const { return health_; }
    // Lets go of every key and axis.
    void release_all(engine::Engine& engine);

  private:
    void hold(engine::Engine& engine, const std::string& key, bool down);
    void tap(engine::Engine& engine, const std::string& key);
    void fly(engine::Engine& engine, engine::SceneObject& body);

    BotStyle style_;
    uint64_t rng_;
    std::vector<std::string> held_;
    std::vector<std::string> tapped_;  // pressed last frame, released this one
    std::optional<double> started_at_;
    std::optional<double> ended_at_;
    double next_switch_ = 0;
    double dodge_until_ = 0;
    float dodge_ = 0.6f;
    float health_ = 0;
};

// Plays the levels of `scene` (a name of the build index or a scene file; empty: the gameplay scene) one
// after the other, each from a fresh start with that level open, and prints one line per level and a
// summary. Any scene whose GamePlayManager sets a quota is played; another is refused with the reason.
// Returns 0 only when every level was completed.
int run_bot(const std::vector<int>& levels, BotStyle style, uint64_t seed, const engine::EngineConfig& base,
            std::ostream& out, std::ostream& err, const std::string& scene = "");

// "0", "0-9", "2,5", "0-3,7"; empty with `error` set for anything else.
std::vector<int> parse_levels(const std::string& text, std::string& error);

}  // namespace robot_game
