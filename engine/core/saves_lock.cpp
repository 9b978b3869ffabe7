#include "engine/core/saves_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace engine {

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
