#pragma once
// The tools of the command line that run no game: the component reference, the scene and prefab
// checker, the ad-configuration check, and the bot's report over a list of levels.
#include <iosfwd>
#include <optional>

#include "app/driver/options.h"

namespace robot_game {

// The exit status of the tool the options name, or nullopt when they name none.
std::optional<int> run_tool(const Options& options, std::ostream& out, std::ostream& err);

// A touch bot with a window to touch plays its level in the window, as a game session, not as a tool.
bool bot_plays_in_window(const Options& options);

}  // namespace robot_game
