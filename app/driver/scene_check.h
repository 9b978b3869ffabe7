#pragma once
// robot-game --check-scene / --check-prefab: every problem of a scene or prefab file in one run,
// errors first, then warnings.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace robot_game {

struct CheckOptions {
    std::string target;  // a scene or prefab name, or a file
    bool prefab = false;
    bool strict = false;           // warnings fail the check too
    std::filesystem::path assets;  // empty: the game's own
};

struct CheckReport {
    std::vector<std::string> errors, warnings;
};

// Checks and prints; returns the exit status (1 on errors, or on warnings with `strict`).
int check_file(const CheckOptions& options, std::ostream& out, std::ostream& err);
// The problems of a file, without printing (tests).
CheckReport check_report(const CheckOptions& options);

}  // namespace robot_game
