#include "engine/core/saves_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace engine {

#if defined(__EMSCRIPTEN__)
namespace {
// A file lock means nothing between two tabs: each has its files in its own memory. The page takes
// a lock of the browser's for the whole site before the game starts (web/site/saves.js) and says
// here how that went: 1 held, 2 held by another tab, 3 no such locks in this browser. A page that
// takes none (the program under node) is the only copy.
EM_JS(int, page_saves_lock, (const char* file),
      { return Module["robotGameSavesLock"] ? Module["robotGameSavesLock"](UTF8ToString(file)) : 1; });
}  // namespace

SavesLock::SavesLock(const std::filesystem::path& saves) : file_(saves.string() + ".lock") {
    switch (page_saves_lock(file_.c_str())) {
        case 1:
            state_ = State::held;
            break;
        case 2:
            state_ = State::elsewhere;
            break;
        default:
            state_ = State::unusable;
            break;
    }
}
#else
SavesLock::SavesLock(const std::filesystem::path& saves) : file_(saves.string() + ".lock") {
    fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd_ < 0) {
        // No folder yet (a first run): nobody else saves there either; the lock is taken with it.
        state_ = errno == ENOENT ? State::none : State::unusable;
        return;
    }
    // The lock goes with the process: a copy that crashes or is killed frees it at once.
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        state_ = State::held;
        return;
    }
    state_ = errno == EWOULDBLOCK ? State::elsewhere : State::unusable;
    ::close(fd_);
    fd_ = -1;
}
#endif

SavesLock::SavesLock(SavesLock&& other) noexcept
    : state_(std::exchange(other.state_, State::none)),
      file_(std::move(other.file_)),
      fd_(std::exchange(other.fd_, -1)) {}

SavesLock& SavesLock::operator=(SavesLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        state_ = std::exchange(other.state_, State::none);
        file_ = std::move(other.file_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

SavesLock::~SavesLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
