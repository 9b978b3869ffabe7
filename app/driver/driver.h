#pragma once
// robot-game's command line: windowed or headless runs, scripted steps and the state dump.
#include <iosfwd>
#include <string>
#include <vector>

namespace robot_game {

// Runs the game with these arguments (argv[0] first); returns the exit status.
int run(int argc, char** argv);
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace robot_game
