#include "engine/core/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstring>

namespace engine {

#if defined(__EMSCRIPTEN__)
// The page keeps the saves' folders in IndexedDB (web/site/saves.js); a page without it keeps nothing.
EM_JS(void, page_file_saved, (const char* path), {
    if (Module["robotGameFileSaved"]) Module["robotGameFileSaved"](UTF8ToString(path));
});

void file_saved(const std::filesystem::path& path) {
    page_file_saved(path.c_str());
}
#else
void file_saved(const std::filesystem::path&) {}
#endif

std::string size_text(uint64_t bytes) {
    if (bytes >= (uint64_t{1} << 20) && bytes % (uint64_t{1} << 20) == 0)
        return fmt::format("{} MB", bytes >> 20);
    if (bytes >= 1024 && bytes % 1024 == 0) return fmt::format("{} KB", bytes >> 10);
    return fmt::format("{} bytes", bytes);
}

Result<std::filesystem::path> follow_links(const std::filesystem::path& path) {
    std::filesystem::path out = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        const auto status = std::filesystem::symlink_status(out, ec);
        if (ec || !std::filesystem::is_symlink(status)) return out;
        const std::filesystem::path next = std::filesystem::read_symlink(out, ec);
        if (ec) return Error("cannot read the link " + out.string() + ": " + ec.message());
        out = next.is_absolute() ? next : out.parent_path() / next;
    }
    return Error("too many levels of symbolic links");
}

const char* kind_of_mode(unsigned mode) {
    if (S_ISREG(mode)) return "a file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string kind_of_special_file(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
    return kind_of_mode(st.st_mode);
}

Result<std::string> read_file(const std::filesystem::path& path, const FileLimit& limit,
                              double pipe_wait_seconds) {
    // Non-blocking, so neither opening a pipe that has no writer nor reading a device can hang.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return Error(errno == ENOENT ? "does not exist"
                                     : std::string("cannot be opened: ") + std::strerror(errno));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return Error(std::string("cannot be read: ") + std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode)) {
        return Error("is a folder");  // reading one fails only later, and less clearly
    }
    const auto too_big = [&] {
        return Error(
            fmt::format("is larger than {}, the most {} may hold", size_text(limit.bytes), limit.what));
    };
    const bool regular = S_ISREG(st.st_mode);
    if (regular && static_cast<uint64_t>(st.st_size) > limit.bytes) return too_big();

    std::string text;
    // One allocation of the size the file says it has (growing a string several times over costs a
    // big scene copies); read to the end whatever the size turns out to be.
    if (regular) text.reserve(static_cast<size_t>(st.st_size));
    const int wait_ms = static_cast<int>(pipe_wait_seconds * 1000);
    bool seen_writer = false;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            seen_writer = true;
            if (text.size() + static_cast<uint64_t>(n) > limit.bytes) return too_big();
            text.append(chunk, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) {
            // A pipe nobody has opened for writing yet reads as at its end at once; it is waited
            // for like an empty one.
            if (regular || seen_writer || !S_ISFIFO(st.st_mode)) break;
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return Error(std::string("cannot be read: ") + std::strerror(errno));
        }
        // Nothing yet from a pipe or device: wait for it, but not for ever.
        pollfd p{fd, POLLIN, 0};
        int ready;
        do {
            ready = ::poll(&p, 1, wait_ms);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) {
            return Error(fmt::format("nothing came through it for {:g} seconds (a pipe with no writer?)",
                                     pipe_wait_seconds));
        }
        if (ready < 0) {
            return Error(std::string("cannot be read: ") + std::strerror(errno));
        }
        if (p.revents & POLLHUP) seen_writer = true;  // a writer came and went: what is left is the end
    }
    return text;
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
    Result<std::string> text = read_file(path, file_limit::asset);
    if (!text) return std::nullopt;
    return std::move(*text);
}

}  // namespace engine
