#pragma once
// Where the game keeps its files: saves in the user's data folder, logs in the state folder.
#include <filesystem>

namespace engine {

// $XDG_DATA_HOME/robot-game, else ~/.local/share/robot-game, else ./robot-game-data.
std::filesystem::path user_data_dir();
// $XDG_STATE_HOME/robot-game, else ~/.local/state/robot-game, else ./robot-game-state.
std::filesystem::path user_state_dir();
// $XDG_CONFIG_HOME/robot-game, else ~/.config/robot-game, else ./robot-game-config.
std::filesystem::path user_config_dir();
std::filesystem::path default_prefs_path();  // user_data_dir()/prefs.json
std::filesystem::path default_log_path();    // user_state_dir()/robot-game.log

// The assets folder: set_assets_dir() if called, else $ROBOT_GAME_ASSETS, else the source tree's.
std::filesystem::path assets_dir();
void set_assets_dir(std::filesystem::path dir);

}  // namespace engine
