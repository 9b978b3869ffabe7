#pragma once
// Built nav meshes kept for reuse, keyed by the static geometry and settings they were built from:
// in memory for this process, and as files in a cache folder across runs. A file is untrusted
// input: one that is damaged, of another format or for other geometry is ignored and replaced.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/nav/nav_mesh.h"

namespace engine::nav_cache {

uint64_t key_of(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                const NavMeshSettings& settings);

// The cached mesh for `key`, else null; `note` says why a file there was not used.
std::unique_ptr<NavMesh> find(uint64_t key, const NavMeshSettings& settings, std::string& note);
// Keeps the mesh in memory and, with a cache folder, in a file (written whole or not at all).
void store(uint64_t key, const NavMesh& mesh);

// The cache folder: $ROBOT_GAME_NAV_CACHE (empty: none, memory only), else
// $XDG_CACHE_HOME/robot-game/navmesh, else ~/.cache/robot-game/navmesh.
std::filesystem::path dir();
void set_dir(std::filesystem::path dir);
// Sets the folder unless one was chosen already.
void set_default_dir(std::filesystem::path dir);
std::filesystem::path file_of(uint64_t key);
// Forgets what is held in memory (tests).
void clear_memory();

}  // namespace engine::nav_cache
