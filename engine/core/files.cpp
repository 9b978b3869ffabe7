#include "engine/core/files.h"

#include <cstdint>
#include <fstream>
#include <system_error>

namespace engine {

std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // One allocation of the size the file says it has (growing a string stream copies a big
    // scene several times over); read to the end whatever the size turns out to be.
    std::string text;
    std::error_code ec;
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size < (uint64_t{1} << 32))
        text.reserve(static_cast<size_t>(size));
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        text.append(chunk, static_cast<size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return text;
}

}  // namespace engine
