#pragma once
// Saved preferences: integers and floats under text keys, kept in one JSON file.
// Changes are committed together (write temporary, flush, rename), so a crash never tears the file.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/result.h"
#include "engine/core/saves_lock.h"

namespace engine {

class Prefs {
  public:
    using Value = std::variant<int32_t, float>;

    // In memory only: nothing is read or written.
    Prefs() = default;
    // Loads `path`; a symbolic link is followed and commits write its target. A file that is not a
    // preferences file is moved aside (see damaged_path()), a warning is logged and the values start
    // empty. A file with some bad values keeps the good ones: only the bad keys are dropped, with a
    // warning naming them, and a copy of the original is kept beside it. A missing file is simply
    // empty. A path that is a folder, a device or cannot be read is left alone: load_error() says
    // why, and nothing is ever written there.
    explicit Prefs(std::filesystem::path path);

    int32_t get_int(const std::string& key, int32_t fallback = 0) const;
    float get_float(const std::string& key, float fallback = 0.0f) const;
    void set_int(const std::string& key, int32_t value);
    void set_float(const std::string& key, float value);
    bool has_key(const std::string& key) const;
    void delete_key(const std::string& key);
    void delete_all();

    const std::map<std::string, Value>& values() const { return values_; }
    bool dirty() const { return dirty_; }
    // Writes the file if anything changed since the last commit. Returns false on an I/O error; the
    // first failure of a run of them is logged, and the first success after it.
    bool commit();
    // commit() for the end of every frame: after a failure, the next tries wait 1, 2, 4 ... up to 60
    // seconds of `now`, so a full disk is not retried (and logged) every frame.
    bool commit_when_due(double now);
    const std::filesystem::path& path() const { return path_; }
    // Why the path cannot be used; empty when it can.
    const std::string& load_error() const { return load_error_; }
    // Another copy of the game holds the saves (see SavesLock): this one reads them but never writes,
    // and commit() keeps its changes in memory only.
    bool open_elsewhere() const { return lock_.state() == SavesLock::State::elsewhere; }
    // Where the last damaged file was moved, if one was.
    const std::optional<std::filesystem::path>& damaged_path() const { return damaged_; }

    // Parses the file format; an error when the text is not a valid preferences file.
    static Result<std::map<std::string, Value>> parse(const std::string& text);
    // The values that read well; `problems` names each bad key or field, which is left out. An error
    // when the text is not a preferences file at all.
    static Result<std::map<std::string, Value>> parse_keeping_good(const std::string& text,
                                                                   std::vector<std::string>& problems);
    static std::string serialize(const std::map<std::string, Value>& values);

  private:
    void warn_type(const std::string& key, const char* wanted) const;
    // Takes the saves' lock; true, with a warning, when another copy holds it.
    bool take_lock();

    std::filesystem::path path_;
    std::filesystem::path target_;  // path_ with its links followed: the file that is written
    SavesLock lock_;
    std::string load_error_;
    std::map<std::string, Value> values_;
    std::optional<std::filesystem::path> damaged_;
    bool dirty_ = false;
    bool failing_ = false;  // the last commit failed
    double retry_at_ = 0;
    double retry_delay_ = 0;
    mutable std::set<std::string> type_warned_;
};

}  // namespace engine
