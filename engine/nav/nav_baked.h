#pragma once
// Nav meshes baked with the levels: cache files made at build time from the shipped scenes and kept
// with the assets (assets_dir()/navmesh), so a level's first start takes its mesh from a file instead
// of building it. They are read like any cache file (checked, and ignored when they fail) and are
// looked up after this process's memory and before the user's cache folder.
#include <filesystem>

namespace engine::nav_cache {

// The folder of baked meshes.
std::filesystem::path baked_dir();
// Off: baked files are not looked at (baking, and measuring a start without them).
void use_baked(bool use);
bool uses_baked();

}  // namespace engine::nav_cache
