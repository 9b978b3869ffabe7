#pragma once
// Bakes the nav meshes the shipped levels start with, as cache files for the assets
// (`robot-game --bake-nav DIR`, run by the build).
#include <filesystem>
#include <iosfwd>

namespace robot_game {

// Plays the gameplay scene's start headless for every level (the scene as it loads, then each level
// as Play switches it on) and leaves in `dir` exactly the cache files those starts make: a file whose
// bytes did not change is not rewritten, one no level uses any more is removed. Returns the exit status.
int bake_nav_meshes(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

}  // namespace robot_game
