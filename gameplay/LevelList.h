#pragma once
// The game's one list of levels, resources/levels.json (written by scripts/make_levels.py): the main
// menu makes a button for each, play unlocks up to the last, and the checker holds the gameplay scene's
// per-level arrays and the menu's buttons to it.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "gameplay/LevelRecord.h"

struct LevelList {
    std::string scene = "gameplay_new";  // the scene that plays them
    std::vector<std::string> roots;      // per level, the name of its root object in that scene
    std::vector<LevelGoals> goals;       // per level, what wins its second and third stars

    LevelGoals goals_of(int level) const {
        return level >= 0 && level < static_cast<int>(goals.size()) ? goals[static_cast<size_t>(level)]
                                                                    : LevelGoals{};
    }

    int count() const { return static_cast<int>(roots.size()); }
    int last() const { return count() - 1; }

    // The list the assets hold, or an error naming the file and what is wrong with it.
    static engine::Result<LevelList> read();
    // The same; a missing or broken list is logged and nullopt returned, so the caller keeps the
    // limits it has without one.
    static std::optional<LevelList> load();
};

// Without a list, play unlocks up to index 9, as it always did.
inline constexpr int kLastLevelWithoutList = 9;
