#pragma once
// Small file helpers shared by the loaders.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/result.h"

namespace engine {

// The most one kind of file may hold. A file past its limit is refused after reading no more than
// the limit, so /dev/zero or a runaway pipe cannot exhaust memory. The limits are far above any file
// the game ships; docs/RELIABILITY.md lists them.
struct FileLimit {
    const char* what;  // "a scene file": how a refusal names the kind
    uint64_t bytes;
};
namespace file_limit {
inline constexpr FileLimit scene{"a scene file", uint64_t{32} << 20};
inline constexpr FileLimit prefab{"a prefab file", uint64_t{32} << 20};
inline constexpr FileLimit script{"a script", uint64_t{4} << 20};
inline constexpr FileLimit ad_configuration{"an ad configuration", uint64_t{4} << 20};
inline constexpr FileLimit ad_simulation{"the ad simulation settings", uint64_t{1} << 20};
inline constexpr FileLimit settings{"a settings file", uint64_t{1} << 20};
inline constexpr FileLimit saves{"a saves file", uint64_t{16} << 20};
inline constexpr FileLimit input_map{"an input map", uint64_t{1} << 20};
inline constexpr FileLimit image{"an image", uint64_t{32} << 20};
inline constexpr FileLimit asset{"an asset", uint64_t{64} << 20};  // meshes, sounds, materials...
}  // namespace file_limit

// How long a pipe or device may give nothing before a read gives up on it.
inline constexpr double kPipeWaitSeconds = 5.0;

// The whole file, or an error saying why not ("is a folder", "is larger than 4 MB, the most a script
// may hold", "nothing came through the pipe for 5 seconds"); the error does not name the file,
// callers add it. Regular files, pipes and devices are read; none of them can block the caller for
// longer than `pipe_wait_seconds` at a time.
Result<std::string> read_file(const std::filesystem::path& path, const FileLimit& limit,
                              double pipe_wait_seconds = kPipeWaitSeconds);

// The same for an asset, without the reason.
std::optional<std::string> read_file(const std::filesystem::path& path);

// The path with its symbolic links followed (relative or absolute, dangling or not), so a writer
// replaces the link's target and not the link. An error for a loop or an unreadable link.
Result<std::filesystem::path> follow_links(const std::filesystem::path& path);

// What a file that is not a regular one is, for a message: "a folder", "a pipe", "a device"...
// Empty for a regular file or one that is not there.
std::string kind_of_special_file(const std::filesystem::path& path);
// The same for a mode as stat() gives it ("a file" for a regular one).
const char* kind_of_mode(unsigned mode);

// Tells the platform that a saves or settings file was written, replaced or moved. Where files live
// in memory only (the browser), it copies the saves' folders to lasting storage; elsewhere the file
// system already keeps them and nothing happens.
void file_saved(const std::filesystem::path& path);

// "32 MB", "512 KB", "100 bytes".
std::string size_text(uint64_t bytes);

}  // namespace engine
