#pragma once
// Checks an ad-configuration file before it ships: every problem, not just the first.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace Quillon {

// One text per problem: an unreadable file or invalid JSON, a network name or number that no network
// of that format has, a number of another format's range, a screen that names no network at all, and
// the first problem of any other field. Empty when the file is sound.
std::vector<std::string> CheckAdConfiguration(const std::filesystem::path& file);

// Prints the problems (or that there are none) and returns the exit status: 0 when sound, else 1.
int RunAdConfigurationCheck(const std::filesystem::path& file, std::ostream& out);

}  // namespace Quillon
