#pragma once
// Checks an ad-configuration file before it ships: every problem, not just the first.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace Quillon {

struct CheckAdOptions {
    // Where pictures are looked for; empty: the assets folder the file is in (the folder above a
    // "resources" folder, else the file's own).
    std::filesystem::path assets;
    // The screens the game asks for (0 to screensUsed - 1); a file with fewer is a problem.
    size_t screensUsed = 0;
};

// One text per problem: an unreadable file or invalid JSON, a network name or number that no network
// of that format has, a number of another format's range, a screen that names no network at all, a
// network listed twice or again as failOver of its own list, an empty or malformed id of a network in
// use, too few screens, and every problem of any other field. Empty when the file is sound.
std::vector<std::string> CheckAdConfiguration(const std::filesystem::path& file,
                                              const CheckAdOptions& options = {});

// Prints the problems (or that there are none) and returns the exit status: 0 when sound, else 1.
int RunAdConfigurationCheck(const std::filesystem::path& file, std::ostream& out,
                            const CheckAdOptions& options = {});

}  // namespace Quillon
