/*
 * Rates a completed level, merges the result into the saved preferences and formats it for the
 * screen. save starts from read, so stored values outside their range are corrected before they
 * are compared.
 */
#include "gameplay/LevelRecord.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace {
int32_t saved_seconds(float seconds) {
    // A damaged clock never saves a time below zero or past what the key holds.
    if (!(seconds >= 0)) return 0;
    // Capped before the cast, since converting a double too large for int32_t is undefined; 83.9
    // becomes 83.
    return static_cast<int32_t>(std::min<double>(std::floor(seconds), 359999));
}
}  // namespace

// With par 90 and health 50, finishing in 80 seconds with 40 health gives 2 stars.
int32_t LevelRecord::stars_for(float seconds, float health_left, const LevelGoals& goals) {
    int32_t stars = 1;
    if (goals.par_seconds > 0 && seconds >= 0 && seconds <= static_cast<float>(goals.par_seconds)) ++stars;
    if (goals.health > 0 && health_left >= static_cast<float>(goals.health)) ++stars;
    return stars;
}

LevelRecord LevelRecord::read(const engine::Prefs& prefs, int32_t level) {
    LevelRecord r;
    r.stars = std::clamp(prefs.get_int(stars_key(level)), 0, 3);
    if (prefs.has_key(time_key(level))) r.best_time = std::max(0, prefs.get_int(time_key(level)));
    return r;
}

LevelRecord LevelRecord::save(engine::Prefs& prefs, int32_t level, int32_t stars, float seconds) {
    LevelRecord r = read(prefs, level);
    const int32_t time = saved_seconds(seconds);
    // Stars and time are kept separately: 2 stars in 80 s followed by 3 stars in 95 s leaves 3
    // stars and 80 s, which no single run achieved.
    if (stars > r.stars) {
        r.stars = std::clamp(stars, 1, 3);
        prefs.set_int(stars_key(level), r.stars);
    }
    if (!r.best_time || time < *r.best_time) {
        r.best_time = time;
        prefs.set_int(time_key(level), time);
    }
    return r;
}

std::string LevelRecord::line() const {
    std::string s = std::to_string(stars) + "/3 stars";
    if (best_time) s += "  " + clock(*best_time);
    return s;
}

engine::Text* line_below(engine::Engine& e, engine::SceneObject& model, const std::string& name) {
    engine::SceneObject* parent = model.parent();
    if (engine::Transform* found = parent ? parent->transform().find(name) : nullptr)
        return found->object().get_component<engine::Text>();
    engine::SceneObject* copy = e.instantiate(model, parent);
    copy->name = name;
    // One line lower: a model at y -40 with height 30 puts the copy at -70.
    if (auto* rect = copy->get_component<engine::UIRect>()) rect->offset.y -= rect->size.y;
    return copy->get_component<engine::Text>();
}

std::string LevelRecord::clock(int64_t seconds) {
    // Minutes do not roll over into hours: 3725 gives 62:05.
    return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
}
