#include "app/bot/bot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>

#include "combat/enemies/AI_Contoller.h"
#include "combat/pickups/Dron_Portal.h"
#include "combat/pickups/Item_Pickup.h"
#include "combat/weapon/GunFire.h"
#include "engine/input/input_system.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/LevelList.h"

namespace robot_game {

using engine::Engine;
using engine::SceneObject;
using engine::Vec3;

namespace {

// A level that has not ended by then counts as failed.
constexpr double kTimeLimit = 300;

engine::InputSystem& input(Engine& e) {
    return e.module<engine::InputSystem>();
}

// The key the input map gives an action, as a player reads it off the button.
std::string key_of(Engine& e, const char* action, const char* fallback) {
    // The first keyboard binding wins; an action bound only on other devices gets the fallback.
    for (const auto& b : input(e).state().map().bindings(action))
        if (b.device == engine::InputMap::Device::key) return b.name;
    return fallback;
}

float flat_distance(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Degrees to turn right (positive) to face `to` from a body with `forward`.
float yaw_error(const Vec3& forward, const Vec3& from, const Vec3& to) {
    const float want = std::atan2(to.x - from.x, to.z - from.z);
    const float have = std::atan2(forward.x, forward.z);
    // Both angles are measured from +z toward +x, so facing +z with the goal at +x gives 90, a
    // right turn. The raw difference can pass half a circle: a wanted -170 against a heading of
    // 170 gives -340, which the loops turn into 20, the short way round.
    float d = (want - have) * 180.0f / 3.14159265f;
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

// What the player sees of the level comes through the controller's references, whatever the scene
// calls its objects: the panels, the start button and the three forms.
SceneObject* entry(const GamePlayManager::Objects& list, size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}

bool shown(const SceneObject* o) {
    return o && o->active_in_hierarchy();
}

// The body of the form that is out: the car's or the Zindle's while its root is on, the humanoid's
// while the object that is on only while it is out (its entry 2) is.
SceneObject* form_out(const GamePlayManager& gm) {
    for (const auto* form : {&gm.car_player, &gm.drown_player})
        if (shown(entry(*form, 0)) && shown(entry(*form, 1))) return entry(*form, 1);
    if (shown(entry(gm.shoot_player, 2))) return entry(gm.shoot_player, 1);
    return nullptr;
}

const GamePlayManager* controller() {
    return GamePlayManager::GM.get();
}

// The highest level play unlocks, as the game itself reads it.
int last_level() {
    const std::optional<LevelList> list = LevelList::load();
    return list ? list->last() : kLastLevelWithoutList;
}

}  // namespace

void Bot::hold_key(Engine& engine, const std::string& key, bool down) {
    const auto it = std::find(held_.begin(), held_.end(), key);
    if (down && it == held_.end()) {
        held_.push_back(key);
        input(engine).key_event(key, true);
    } else if (!down && it != held_.end()) {
        held_.erase(it);
        input(engine).key_event(key, false);
    }
}

void Bot::tap_key(Engine& engine, const std::string& key) {
    if (std::find(tapped_.begin(), tapped_.end(), key) != tapped_.end()) return;
    input(engine).key_event(key, true);
    tapped_.push_back(key);
}

namespace {

// A button's action, and the key it falls back to when the input map gives it none.
struct ButtonControl {
    const char* action;
    const char* key;
};
// In the order of Bot::Control; the turn keys and the climb and sink keys follow.
constexpr ButtonControl kButtons[] = {
    {"Fire", "left ctrl"}, {"Missile", "f"}, {"Confirm", "return"}, {"ToZindle", "3"}, {"ToHumanoid", "1"}};
constexpr const char* kMoveKeys[] = {"q", "e", "space", "left shift"};

}  // namespace

void Bot::hold(Engine& engine, Control c, bool down) {
    const auto i = static_cast<size_t>(c);
    if (input_ == BotInput::keys) {
        hold_key(engine,
                 i < std::size(kButtons) ? key_of(engine, kButtons[i].action, kButtons[i].key)
                                         : kMoveKeys[i - std::size(kButtons)],
                 down);
        return;
    }
    if (i < std::size(kButtons)) {
        hand_.hold_button(kButtons[i].action, down);
    } else if (c == Control::turn_left || c == Control::turn_right) {
        (c == Control::turn_left ? turn_left_ : turn_right_) = down ? 1 : 0;
        hand_.turn(turn_right_ - turn_left_);
    } else {
        hand_.hold_zone(c == Control::climb ? "climb" : "sink", down);
    }
}

void Bot::tap(Engine& engine, Control c) {
    const auto& b = kButtons[static_cast<size_t>(c)];
    if (input_ == BotInput::keys)
        tap_key(engine, key_of(engine, b.action, b.key));
    else
        hand_.tap_button(b.action);
}

void Bot::steer(Engine& engine, float forward, float sideways) {
    if (input_ == BotInput::touch) {
        hand_.steer(forward, sideways);
        return;
    }
    input(engine).state().set_axis("Vertical", forward);
    input(engine).state().set_axis("Horizontal", sideways);
}

void Bot::release_all(Engine& engine) {
    for (const std::string& k : held_) input(engine).key_event(k, false);
    held_.clear();
    for (const std::string& k : tapped_) input(engine).key_event(k, false);
    tapped_.clear();
    if (input_ == BotInput::touch) {
        hand_.release(engine);
        turn_left_ = turn_right_ = 0;
        return;
    }
    input(engine).state().set_axis("Horizontal", 0);
    input(engine).state().set_axis("Vertical", 0);
}

bool Bot::level_over(Engine&) const {
    const GamePlayManager* gm = controller();
    return gm && (shown(gm->LevelCompelte.get()) || shown(gm->LevelFail.get()));
}

bool Bot::completed(Engine&) const {
    const GamePlayManager* gm = controller();
    return gm && shown(gm->LevelCompelte.get());
}

// Zero before the start, and frozen once the end is recorded: started at 0.6 and ended at 90.6 it
// stays 90, although run_bot keeps stepping a little longer.
double Bot::play_seconds(const Engine& engine) const {
    if (!started_at_) return 0;
    return (ended_at_ ? *ended_at_ : engine.clock().time) - *started_at_;
}

void Bot::act(Engine& engine) {
    // Taps last one frame: what went down last frame comes up now.
    for (const std::string& k : tapped_) input(engine).key_event(k, false);
    tapped_.clear();
    if (level_over(engine)) {
        if (!ended_at_) ended_at_ = engine.clock().time;
        release_all(engine);
        return;
    }
    plan(engine);
    if (input_ == BotInput::touch && controller()) hand_.apply(engine);
}

void Bot::plan(Engine& engine) {
    const double now = engine.clock().time;
    const GamePlayManager* gm = controller();
    if (!gm) return;  // between scenes
    if (!started_at_) {
        // The objective panel: read it, then start.
        if (shown(gm->play_btn.get())) {
            if (now > 0.5) {
                tap(engine, Control::confirm);
                started_at_ = now;
            }
            return;
        }
        // Handed a level already in play: it plays on from here.
        started_at_ = now;
    }
    SceneObject* body = form_out(*gm);
    if (body)
        if (auto* weapon = body->get_component<GunFire>()) health_ = weapon->health;
    if (style_ == BotStyle::idle || !body) return;

    // The Zindle flies over cover and can take the portal: the bot fights in it.
    if (body == entry(gm->drown_player, 1)) {
        fly(engine, *body);
        return;
    }
    hold(engine, Control::fire, false);
    if (now >= next_switch_) {
        tap(engine, body == entry(gm->shoot_player, 1) ? Control::to_zindle : Control::to_humanoid);
        next_switch_ = now + 1.0;
    }
}

namespace {

// ROBOT_GAME_BOT_TRACE=1: every two seconds, where the bot is and what it is after, on stderr.
void trace(Engine& engine, const Vec3& here, const GunFire* weapon, const SceneObject* target,
           float target_distance) {
    const double now = engine.clock().time;
    if (!std::getenv("ROBOT_GAME_BOT_TRACE") || static_cast<int64_t>(now * 60) % 120 != 0) return;
    const auto* unit = target ? target->get_component<AI_Contoller>() : nullptr;
    fmt::print(
        stderr,
        "t={:.0f} at ({:.1f},{:.1f},{:.1f}) health {:.0f}, {} enemies, target {} ({:.0f} hp) at {:.1f}\n",
        now, here.x, here.y, here.z, weapon ? weapon->health : -1.0f,
        engine.find_all_with_tag("Enemy").size(), target ? target->path() : "-", unit ? unit->Health : 0.0f,
        target_distance);
}

}  // namespace

Bot::Nearest Bot::nearest_enemy(Engine& engine, const Vec3& here) {
    Nearest n;
    for (SceneObject* e : engine.find_all_with_tag("Enemy")) {
        const float d = engine::distance(here, e->transform().position());
        if (d < n.distance) n = {e, d};
    }
    return n;
}

void Bot::fly(Engine& engine, SceneObject& body) {
    const Vec3 here = body.transform().position();
    const Nearest nearest = nearest_enemy(engine, here);
    if (params_.circle) {
        circle(engine, body, nearest.enemy);
        return;
    }
    const Nearest target = take_in(engine, here, nearest);
    auto* weapon = body.get_component<GunFire>();
    fly_to(engine, body, goal_for(engine, here, target.enemy, weapon));
    trace(engine, here, weapon, target.enemy, target.distance);
    shoot(engine, body, target, weapon);
}

void Bot::circle(Engine& engine, SceneObject& body, const SceneObject* enemy) {
    // Flies to the nearest enemy, then circles it at a roof's height with the gun held: the gun finds
    // its own target.
    const Vec3 here = body.transform().position();
    const Vec3 at = enemy ? enemy->transform().position() : here;
    const float flat = flat_distance(here, at);
    const float err = enemy && flat > 0.5f ? yaw_error(body.transform().forward(), here, at) : 0.0f;
    const bool closing = enemy && flat > 16;
    hold(engine, Control::turn_right, closing ? err > 6 : true);
    hold(engine, Control::turn_left, closing && err < -6);
    steer(engine, closing && std::abs(err) > 50 ? 0.0f : 1.0f, 0.0f);
    const float altitude = enemy ? std::clamp(at.y + 4.0f, 5.0f, 20.0f) : 8.0f;
    hold(engine, Control::climb, here.y < altitude - 0.4f);
    hold(engine, Control::sink, here.y > altitude + 0.4f);
    hold(engine, Control::fire, true);
}

Bot::Nearest Bot::take_in(Engine& engine, const Vec3& here, const Nearest& nearest) {
    // A new target is taken in only after the style's reaction time; until then the bot goes on as
    // it was, after the old one while it lives.
    const double now = engine.clock().time;
    if (nearest.enemy != seen_) {
        seen_ = nearest.enemy;
        react_at_ = now + params_.reaction;
    }
    if (now >= react_at_) target_ = nearest.enemy;
    if (target_ == nearest.enemy) return nearest;
    bool alive = false;
    for (SceneObject* e : engine.find_all_with_tag("Enemy")) alive = alive || e == target_;
    if (!alive) target_ = nullptr;
    auto* enemy = const_cast<SceneObject*>(target_);
    return {enemy, enemy ? engine::distance(here, enemy->transform().position())
                         : std::numeric_limits<float>::infinity()};
}

Bot::Goal Bot::goal_for(Engine& engine, const Vec3& here, const SceneObject* enemy, const GunFire* weapon) {
    const double now = engine.clock().time;
    SceneObject* kit = nullptr;
    if (weapon && weapon->health < params_.kit_below) {
        float best = std::numeric_limits<float>::infinity();
        for (auto* k : engine.find_objects_of_type<Item_Pickup>()) {
            const float d = engine::distance(here, k->transform().position());
            if (d < best) kit = &k->object(), best = d;
        }
    }
    Dron_Portal* portal = nullptr;
    for (auto* d : engine.find_objects_of_type<Dron_Portal>()) portal = d;

    Goal g{here, here.y};
    if (kit) {
        g.at = kit->transform().position();
        g.altitude = std::max(g.at.y, 0.6f);
    } else if (enemy) {
        g.at = enemy->transform().position();
        g.altitude = std::clamp(g.at.y + 4.0f, 5.0f, 20.0f);
        g.stand_off = params_.stand_off;
        g.fighting = true;
        // Shots that do not tell for a while hit something in between: a player climbs over it.
        const auto* unit = enemy->get_component<AI_Contoller>();
        const float hp = unit ? unit->Health : 0.0f;
        if (enemy != watched_ || hp < watched_health_) {
            watched_ = enemy;
            watched_health_ = hp;
            telling_at_ = now;
        }
        if (now - telling_at_ > 5) g.altitude += 8;
    } else if (portal) {
        g.at = portal->transform().position();
        g.altitude = g.at.y + 1.0f;
    }
    return g;
}

void Bot::fly_to(Engine& engine, SceneObject& body, Goal goal) {
    // Turn toward the goal on the turn keys, then fly at it; keep a stand-off from a target. Far from
    // the goal it cruises above the roofs and comes down near it. A slow aim holds the turn key on
    // only a share of the frames.
    const double now = engine.clock().time;
    const Vec3 here = body.transform().position();
    const float flat = flat_distance(here, goal.at);
    if (flat > goal.stand_off + 6) goal.altitude = std::max(goal.altitude, 10.0f);
    const float err = flat > 0.5f ? yaw_error(body.transform().forward(), here, goal.at) : 0.0f;
    turn_credit_ += params_.aim_rate;
    const bool turning = turn_credit_ >= 1.0f;
    if (turning) turn_credit_ -= 1.0f;
    hold(engine, Control::turn_right, turning && err > 6);
    hold(engine, Control::turn_left, turning && err < -6);
    const float ahead = std::abs(err) < 50 ? std::clamp((flat - goal.stand_off) / 4.0f, -1.0f, 1.0f) : 0.0f;
    // Sideways, as a player weaves under fire.
    const bool weaving = params_.dodge && goal.fighting;
    if (weaving && now >= dodge_until_) {
        rng_ = rng_ * 6364136223846793005ull + 1442695040888963407ull;
        dodge_ = (rng_ >> 63) ? 0.7f : -0.7f;
        dodge_until_ = now + 1.0 + static_cast<double>((rng_ >> 40) % 1000) / 1000.0;
    }
    steer(engine, ahead, weaving ? dodge_ : 0.0f);
    hold(engine, Control::climb, here.y < goal.altitude - 0.4f);
    hold(engine, Control::sink, here.y > goal.altitude + 0.4f);
}

void Bot::shoot(Engine& engine, SceneObject& body, const Nearest& target, const GunFire* weapon) {
    const Vec3 here = body.transform().position();
    const SceneObject* enemy = target.enemy;
    const bool facing = params_.fire_cone >= 180 ||
                        (enemy && std::abs(yaw_error(body.transform().forward(), here,
                                                     enemy->transform().position())) < params_.fire_cone);
    const bool in_range = enemy && target.distance < params_.fire_range && facing;
    hold(engine, Control::fire, in_range);
    if (params_.missiles && in_range && target.distance < 35 && weapon && !weapon->isMesileFire)
        tap(engine, Control::missile);
}

const BotStyleParams& style_params(BotStyle style) {
    // name, reaction, aim rate, kit below, dodge, missiles, stand-off, fire range, fire cone, circle
    static const BotStyleParams kStyles[] = {
        {"play", 0, 1, 45, true, true, 13, 45, 180, false},
        {"idle", 0, 0, 0, false, false, 0, 0, 0, false},
        {"novice", 0.9, 0.35f, 25, false, false, 9, 35, 25, false},
        {"expert", 0, 1, 70, true, true, 16, 48, 180, false},
        {"circler", 0, 1, 0, false, false, 0, 50, 180, true},
    };
    return kStyles[static_cast<int>(style)];
}

std::optional<BotStyle> parse_style(const std::string& name) {
    for (BotStyle s : {BotStyle::play, BotStyle::idle, BotStyle::novice, BotStyle::expert, BotStyle::circler})
        if (name == style_params(s).name) return s;
    return std::nullopt;
}

const char* style_names() {
    return "play, idle, novice, expert or circler";
}

std::optional<BotInput> parse_input(const std::string& name) {
    if (name == "keys") return BotInput::keys;
    if (name == "touch") return BotInput::touch;
    return std::nullopt;
}

namespace {

// A scene of the build index by name, or a scene file by its path.
engine::Result<> load_for_bot(Engine& engine, const std::string& scene) {
    if (scene.find('/') != std::string::npos || scene.ends_with(".json"))
        return engine.load_scene_file(scene);
    return engine.load_scene_now(scene);
}

// Why the bot cannot play the loaded scene, or "": it plays any scene whose controller sets a quota.
std::string unplayable(const std::string& scene) {
    const GamePlayManager* gm = controller();
    if (!gm) return "scene '" + scene + "' has no GamePlayManager, so no level of it can be completed";
    for (const EnemiValues& q : gm->EV)
        if (q.Total_Level_Enemy > 0) return "";
    return "scene '" + scene +
           "': its GamePlayManager sets no quota (EV[].Total_Level_Enemy), so no level of it "
           "can be completed";
}

}  // namespace

bool Bot::report(Engine& engine, int level, int32_t coins_before, std::string& line) const {
    const int32_t coins = engine.prefs().get_int("TotalEarnings") - coins_before;
    const int32_t unlocked = engine.prefs().get_int("UnlockedLevels");
    const bool done = completed(engine) && coins > 0 && unlocked == std::min(level + 1, last_level());
    if (done)
        line = fmt::format("level {}: completed in {:.1f} s, health {:.0f}/100, coins +{}", level,
                           play_seconds(engine), std::max(0.0f, last_health()), coins);
    else
        line = fmt::format("level {}: failed after {:.1f} s", level, play_seconds(engine));
    return done;
}

std::string bot_summary(int completed, size_t levels, double seconds, uint64_t seed, BotStyle style) {
    return fmt::format(
        "bot: {} of {} levels completed in {:.1f} s of play, seed {}{}", completed, levels, seconds, seed,
        style == BotStyle::play ? std::string() : std::string(", ") + style_params(style).name);
}

std::string touch_line(const TouchHand::Tally& t) {
    return fmt::format(
        "touch: {} taps; seconds held: stick {:.1f}, aim {:.1f}, climb {:.1f}, sink {:.1f}, fire {:.1f}",
        t.taps, t.stick, t.look, t.climb, t.sink, t.fire);
}

int run_bot(const std::vector<int>& levels, BotStyle style, uint64_t seed, const engine::EngineConfig& base,
            std::ostream& out, std::ostream& err, const std::string& scene_name, BotInput bot_input) {
    const std::string scene = scene_name.empty() ? "gameplay_new" : scene_name;
    int completed = 0;
    double total = 0;
    for (int level : levels) {
        engine::EngineConfig config = base;
        config.headless = true;
        config.seed = seed;
        config.prefs_path.clear();  // a fresh save with this level open, kept in memory
        Engine engine(config);
        engine.prefs().set_int("FirstTime", 1);
        engine.prefs().set_int("Level", level);
        engine.prefs().set_int("UnlockedLevels", level);
        const int32_t coins_before = engine.prefs().get_int("TotalEarnings");
        if (const engine::Result<> loaded = load_for_bot(engine, scene); !loaded) {
            err << "robot-game: " << loaded.message() << "\n";
            return 1;
        }
        if (const std::string why = unplayable(scene); !why.empty()) {
            err << "robot-game: --bot: " << why << "\n";
            return 1;
        }
        Bot bot(style, seed + static_cast<uint64_t>(level), bot_input);
        // The complete panel shows after the payment; a moment later the save is read back.
        double over_at = -1;
        while (engine.clock().time < kTimeLimit + 5) {
            bot.act(engine);
            engine.step();
            if (bot.level_over(engine)) {
                if (over_at < 0) over_at = engine.clock().time;
                if (engine.clock().time - over_at > 0.5) break;
            }
            if (bot.play_seconds(engine) > kTimeLimit) break;
        }
        std::string line;
        if (bot.report(engine, level, coins_before, line)) ++completed;
        total += bot.play_seconds(engine);
        out << line << "\n";
        if (bot_input == BotInput::touch) out << touch_line(bot.touches()) << "\n";
        out.flush();
    }
    out << bot_summary(completed, levels.size(), total, seed, style) << "\n";
    return completed == static_cast<int>(levels.size()) && !levels.empty() ? 0 : 1;
}

engine::Result<std::vector<int>> parse_levels(const std::string& text) {
    std::vector<int> out;
    size_t i = 0;
    auto number = [&](int& n) {
        const size_t start = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        if (i == start || i - start > 3) return false;
        n = std::stoi(text.substr(start, i - start));
        return true;
    };
    while (i < text.size()) {
        int a = 0, b = 0;
        if (!number(a)) break;
        b = a;
        if (i < text.size() && text[i] == '-') {
            ++i;
            if (!number(b) || b < a) break;
        }
        for (int n = a; n <= b; ++n) out.push_back(n);
        if (i == text.size()) return out;
        if (text[i] != ',') break;
        ++i;
    }
    return engine::Error("--bot takes levels like 0, 0-9 or 2,5 (got '" + text + "')");
}

}  // namespace robot_game
