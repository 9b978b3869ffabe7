/*
 * Works out where saves, logs, settings and assets live, from environment variables with fixed
 * fallbacks. The user folders share one lookup, while the assets folder can also be overridden at
 * run time. Paths are computed afresh on each call and no folder is created here.
 */
#include "engine/core/paths.h"

#include <cstdlib>
#include <optional>

namespace engine {

namespace {

constexpr const char* game_folder = "robot-game";

// A variable set to an empty string counts as unset, so the next fallback applies.
std::optional<std::filesystem::path> env_path(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::filesystem::path(value);
}

// The base-directory convention says a relative XDG value is invalid and must be ignored.
std::optional<std::filesystem::path> xdg_dir(const char* name) {
    auto dir = env_path(name);
    if (dir && dir->is_absolute()) return dir;
    return std::nullopt;
}

// With XDG_DATA_HOME=/data the data folder is /data/robot-game; a relative value such as data is
// skipped and HOME is tried next.
std::filesystem::path user_dir(const char* xdg_var, const char* home_suffix, const char* local_fallback) {
    if (auto base = xdg_dir(xdg_var)) return *base / game_folder;
    if (auto home = env_path("HOME")) return *home / home_suffix / game_folder;
    return std::filesystem::path(".") / local_fallback;
}

// The static is built on first use, so it is ready even for a call made during static
// initialization.
std::optional<std::filesystem::path>& assets_override() {
    static std::optional<std::filesystem::path> dir;
    return dir;
}

}  // namespace

std::filesystem::path user_data_dir() {
    return user_dir("XDG_DATA_HOME", ".local/share", "robot-game-data");
}

std::filesystem::path user_state_dir() {
    return user_dir("XDG_STATE_HOME", ".local/state", "robot-game-state");
}

std::filesystem::path user_config_dir() {
    return user_dir("XDG_CONFIG_HOME", ".config", "robot-game-config");
}

std::filesystem::path default_prefs_path() {
    return user_data_dir() / "prefs.json";
}

std::filesystem::path default_log_path() {
    return user_state_dir() / "robot-game.log";
}

std::filesystem::path assets_dir() {
    if (assets_override()) return *assets_override();
    // Unlike the XDG values, a relative path is accepted here and resolves against the working
    // directory.
    if (auto dir = env_path("ROBOT_GAME_ASSETS")) return *dir;
#ifdef ROBOT_GAME_SOURCE_ASSETS
    return std::filesystem::path(ROBOT_GAME_SOURCE_ASSETS);
#else
    return std::filesystem::path("assets");
#endif
}

// An empty path goes back to the environment and the source tree.
void set_assets_dir(std::filesystem::path dir) {
    if (dir.empty())
        assets_override().reset();
    else
        assets_override() = std::move(dir);
}

}  // namespace engine
