#pragma once
// The bot: plays a level of a gameplay scene as a person at the keyboard would. It reads the scene
// to choose where to go and what to shoot at, as a player reads the screen, and acts only through the
// player's inputs: the keys of the input map (which press the on-screen buttons) and the movement
// axes and keys. It sets no field and calls no game method.
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/bot/touch_hand.h"
#include "engine/core/engine.h"
#include "engine/core/result.h"

class GunFire;

namespace robot_game {

enum class BotStyle { play, idle, novice, expert, circler };
// How the bot's plan reaches the game: the keys and axes, or fingers on the touch screen alone.
enum class BotInput { keys, touch };

// How a style plays; docs/LEVELS.md lists the values. Levels are tuned against the styles, never the
// styles against the levels.
struct BotStyleParams {
    const char* name;
    double reaction;   // seconds from a new target until the bot turns to it and fires
    float aim_rate;    // share of frames the turn key is held while turning: 1 turns at full rate
    float kit_below;   // health under which it flies for a kit; 0: it never does
    bool dodge;        // weaves sideways while fighting
    bool missiles;     // fires the missile when it is ready
    float stand_off;   // distance it keeps from its target
    float fire_range;  // distance from which it holds fire
    float fire_cone;   // degrees off its heading within which it fires; 180: whatever the heading
    bool circle;       // circles in the Zindle with fire held, whatever it sees
};

const BotStyleParams& style_params(BotStyle style);
// "play", "idle", "novice", "expert", "circler"; nullopt for another name.
std::optional<BotStyle> parse_style(const std::string& name);
// Every style's name, for messages.
const char* style_names();
// "keys", "touch"; nullopt for another name.
std::optional<BotInput> parse_input(const std::string& name);

class Bot {
  public:
    Bot(BotStyle style, uint64_t seed, BotInput input = BotInput::keys)
        : style_(style), input_(input), params_(style_params(style)), rng_(seed) {}

    // Before each frame: looks at the scene and sets the inputs for the frame.
    void act(engine::Engine& engine);
    // The level ended: its complete or fail panel is up.
    bool level_over(engine::Engine& engine) const;
    bool completed(engine::Engine& engine) const;
    // Seconds from the start button to the end of the level (or until now).
    double play_seconds(const engine::Engine& engine) const;
    float last_health() const { return health_; }
    // Lets go of every key, axis and finger.
    void release_all(engine::Engine& engine);
    // What it did by touch (touch input only).
    const TouchHand::Tally& touches() const { return hand_.tally(); }
    // The line run_bot prints for the level it played in `engine`, and whether it was completed: paid,
    // and the next level open as the saved progress says.
    bool report(engine::Engine& engine, int level, int32_t coins_before, std::string& line) const;

  private:
    // What the bot works: the buttons by the action they carry, turning, climbing and sinking.
    enum class Control { fire, missile, confirm, to_zindle, to_humanoid, turn_left, turn_right, climb, sink };
    void plan(engine::Engine& engine);
    void hold(engine::Engine& engine, Control c, bool down);
    void tap(engine::Engine& engine, Control c);
    void steer(engine::Engine& engine, float forward, float sideways);
    void hold_key(engine::Engine& engine, const std::string& key, bool down);
    void tap_key(engine::Engine& engine, const std::string& key);
    // The Zindle's fight, by turns: what it goes after, where it flies, what it fires at.
    struct Nearest {
        engine::SceneObject* enemy = nullptr;
        float distance = std::numeric_limits<float>::infinity();
    };
    struct Goal {
        engine::Vec3 at;
        float altitude;
        float stand_off = 0;  // the distance it keeps from the goal
        bool fighting = false;
    };
    void fly(engine::Engine& engine, engine::SceneObject& body);
    static Nearest nearest_enemy(engine::Engine& engine, const engine::Vec3& here);
    void circle(engine::Engine& engine, engine::SceneObject& body, const engine::SceneObject* enemy);
    Nearest take_in(engine::Engine& engine, const engine::Vec3& here, const Nearest& nearest);
    Goal goal_for(engine::Engine& engine, const engine::Vec3& here, const engine::SceneObject* enemy,
                  const GunFire* weapon);
    void fly_to(engine::Engine& engine, engine::SceneObject& body, Goal goal);
    void shoot(engine::Engine& engine, engine::SceneObject& body, const Nearest& target,
               const GunFire* weapon);

    BotStyle style_;
    BotInput input_;
    TouchHand hand_;
    int turn_left_ = 0, turn_right_ = 0;
    const BotStyleParams& params_;
    uint64_t rng_;
    std::vector<std::string> held_;
    std::vector<std::string> tapped_;  // pressed last frame, released this one
    std::optional<double> started_at_;
    std::optional<double> ended_at_;
    double next_switch_ = 0;
    double dodge_until_ = 0;
    // The target it has reacted to, and when a new one will have been taken in.
    const engine::SceneObject* target_ = nullptr;
    const engine::SceneObject* seen_ = nullptr;
    double react_at_ = 0;
    float turn_credit_ = 0;
    // The target whose health it watches, and when its shots last told.
    const engine::SceneObject* watched_ = nullptr;
    float watched_health_ = 0;
    double telling_at_ = 0;
    float dodge_ = 0.6f;
    float health_ = 0;
};

// Plays the levels of `scene` (a name of the build index or a scene file; empty: the gameplay scene) one
// after the other, each from a fresh start with that level open, and prints one line per level and a
// summary. Any scene whose GamePlayManager sets a quota is played; another is refused with the reason.
// Returns 0 only when every level was completed.
int run_bot(const std::vector<int>& levels, BotStyle style, uint64_t seed, const engine::EngineConfig& base,
            std::ostream& out, std::ostream& err, const std::string& scene = "",
            BotInput input = BotInput::keys);
// The summary line after the levels' lines.
std::string bot_summary(int completed, size_t levels, double seconds, uint64_t seed, BotStyle style);
// What a touch run did by touch, one line.
std::string touch_line(const TouchHand::Tally& t);

// "0", "0-9", "2,5", "0-3,7"; an error saying what --bot takes for anything else.
engine::Result<std::vector<int>> parse_levels(const std::string& text);

}  // namespace robot_game
