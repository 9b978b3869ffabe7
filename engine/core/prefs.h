#pragma once
// Saved preferences: integers and floats under text keys, kept in one JSON file.
// Changes are committed together (write temporary, flush, rename), so a crash never tears the file.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace engine {

class Prefs {
  public:
    using Value = std::variant<int32_t, float>;

    // In memory only: nothing is read or written.
    Prefs() = default;
    // Loads `path`. A damaged file is moved aside (see damaged_path()), a warning is logged and the
    // values start empty. A missing file is simply empty.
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
    // Writes the file if anything changed since the last commit. Returns false (and logs) on an I/O error.
    bool commit();
    const std::filesystem::path& path() const { return path_; }
    // Where the last damaged file was moved, if one was.
    const std::optional<std::filesystem::path>& damaged_path() const { return damaged_; }

    // Parses the file format; nullopt with `error` set when the text is not a valid preferences file.
    static std::optional<std::map<std::string, Value>> parse(const std::string& text, std::string& error);
    static std::string serialize(const std::map<std::string, Value>& values);

  private:
    std::filesystem::path path_;
    std::map<std::string, Value> values_;
    std::optional<std::filesystem::path> damaged_;
    bool dirty_ = false;
};

}  // namespace engine
