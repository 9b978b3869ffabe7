#pragma once
// robot-game's command line, read and checked before anything runs.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace robot_game {

struct Options {
    bool headless = false;
    std::string scene;
    int64_t frames = -1;
    double seconds = -1;
    std::string prefs;
    bool own_saves = false;  // the demo plays on the default saves file, not on a fresh save in memory
    uint64_t seed = 1;
    std::string script;
    bool dump = false;
    bool dump_full = false;
    std::string assets;
    std::string log_file;
    std::string check_ads;
    std::string bake_nav;
    std::string ad_sim;
    std::string window_size;  // "WxH"
    bool fullscreen = false;
    std::string bot;
    std::string bot_style = "play";
    std::string bot_input = "keys";
    bool list_components = false;
    std::string list_type;  // empty: every type
    std::string check_scene, check_prefab;
    bool strict = false;
};

// The options, or the exit status of a run that ends here: 0 once --help is printed to `out`, 2 for a
// bad option (the reason on `err`).
struct ParsedOptions {
    std::optional<Options> options;
    int status = 0;
};

// Reads the arguments (argv[0] first).
ParsedOptions parse_options(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// "1600x900" into its two numbers; false for anything else.
bool parse_window_size(const std::string& text, int& width, int& height);

}  // namespace robot_game
