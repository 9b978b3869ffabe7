#pragma once
// Small file helpers shared by the loaders.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path);

}  // namespace engine
