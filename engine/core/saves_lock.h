#pragma once
// One copy of the game at a time writes the saves. Two copies that both wrote would each replace
// the file with their own values, and the coins one of them earned would be lost. The first copy
// holds a lock on a file beside the saves for as long as it runs; a later one finds it taken, never
// waits for it, and plays without saving. The saves themselves are replaced by rename, so the lock
// lives in a file of its own.
#include <filesystem>

namespace engine {

class SavesLock {
  public:
    enum class State {
        none,       // not taken: no saves file, or its folder is not there yet
        held,       // this copy saves
        elsewhere,  // another copy holds it: this one plays without saving
        unusable,   // no lock could be made (a read-only folder): saving goes ahead as it can
    };
    SavesLock() = default;
    // Takes the lock for the saves file `saves` (its links already followed), or finds it taken. The
    // saves' folder is not created for it.
    explicit SavesLock(const std::filesystem::path& saves);
    SavesLock(SavesLock&& other) noexcept;
    SavesLock& operator=(SavesLock&& other) noexcept;
    ~SavesLock();

    State state() const { return state_; }
    const std::filesystem::path& file() const { return file_; }

  private:
    State state_ = State::none;
    std::filesystem::path file_;
    int fd_ = -1;
};

}  // namespace engine
