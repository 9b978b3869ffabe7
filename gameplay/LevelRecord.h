#pragma once
// A level's best result, kept so a player has something to beat: stars (one for completing, one for a
// time under the level's par, one for finishing with health above its threshold) and the best time.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/prefs.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"

struct LevelGoals {
    int32_t par_seconds = 0;  // 0: the level has no time star to win
    int32_t health = 0;       // health left, of 100, that wins the health star; 0: no health star
};

struct LevelRecord {
    int32_t stars = 0;                 // 0: never completed
    std::optional<int32_t> best_time;  // whole seconds from START

    static std::string stars_key(int32_t level) { return "Stars" + std::to_string(level); }
    static std::string time_key(int32_t level) { return "BestTime" + std::to_string(level); }

    static int32_t stars_for(float seconds, float health_left, const LevelGoals& goals);
    static LevelRecord read(const engine::Prefs& prefs, int32_t level);
    // Keeps the more stars and the shorter time of the saved record and this completion.
    static LevelRecord save(engine::Prefs& prefs, int32_t level, int32_t stars, float seconds);

    // "2/3 stars  01:23" for the level grid and the complete panel.
    std::string line() const;
    static std::string clock(int64_t seconds);  // "01:23"
};

// A text under `model` (a copy of its first text, one line lower), made once and found again by name:
// the record lines sit below texts the scenes already lay out.
engine::Text* line_below(engine::Engine& e, engine::SceneObject& model, const std::string& name);
