#include "engine/core/prefs.h"

#include "engine/core/compat.h"
#include "engine/core/files.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <numeric>
#include <system_error>

namespace engine {

namespace {

constexpr int format_version = 1;

using json = nlohmann::ordered_json;

std::string errno_text(int err) {
    return std::strerror(err);
}

// The file's text; nullopt for a file that is not there, an error for anything else that cannot be
// read as a regular file. Only the type of what was opened counts, so nothing can swap it in between.
Result<std::optional<std::string>> read_saves(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) return Error(errno_text(errno));
        return std::optional<std::string>();
    }
    std::string error;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno_text(errno);
    } else if (!S_ISREG(st.st_mode)) {
        error = kind_of_mode(st.st_mode);
    }
    const auto too_big = [&] {
        error = "larger than " + size_text(file_limit::saves.bytes) + ", the most " + file_limit::saves.what +
                " may hold";
    };
    if (error.empty() && static_cast<uint64_t>(st.st_size) > file_limit::saves.bytes) too_big();
    std::string text;
    while (error.empty()) {
        char buffer[8192];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
            if (text.size() > file_limit::saves.bytes) too_big();
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = errno_text(errno);
        }
    }
    ::close(fd);
    if (!error.empty()) return Error(error);
    return std::optional<std::string>(std::move(text));
}

std::string timestamp() {
    char stamp[32] = "00000000-000000";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

// Moves a damaged file next to itself under a name that says so, never over an earlier damaged copy.
Result<std::filesystem::path> move_aside(const std::filesystem::path& path) {
    const std::string base = path.string() + ".damaged-" + timestamp();
    for (int n = 0; n < 1000; ++n) {
        std::filesystem::path target = n == 0 ? base : base + "-" + std::to_string(n);
        int rc = rename_no_replace(path.c_str(), target.c_str());
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // The file system cannot refuse to replace; check first instead.
            std::error_code ec;
            if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) continue;
            rc = std::rename(path.c_str(), target.c_str());
        }
        if (rc == 0) {
            file_saved(target);
            return target;
        }
        if (errno != EEXIST) return Error(errno_text(errno));
    }
    return Error("too many damaged copies already");
}

// Keeps the original bytes of a file that was partly read, next to it under a damaged name.
Result<std::filesystem::path> copy_aside(const std::filesystem::path& path, const std::string& text) {
    const std::string base = path.string() + ".damaged-" + timestamp();
    for (int n = 0; n < 1000; ++n) {
        std::filesystem::path target = n == 0 ? base : base + "-" + std::to_string(n);
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return Error(errno_text(errno));
        }
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += static_cast<size_t>(w);
        }
        const bool ok = done == text.size() && ::fsync(fd) == 0;
        const std::string why = ok ? std::string() : errno_text(errno);
        ::close(fd);
        if (!ok) return Error(why);
        file_saved(target);
        return target;
    }
    return Error("too many damaged copies already");
}

// A crash between writing the temporary file and renaming it leaves "<name>.tmp-<pid>" behind; once
// that process is gone nobody will finish it.
void remove_stale_temps(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const std::string prefix = path.filename().string() + ".tmp-";
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // still running, or not ours to judge
        std::error_code remove_ec;
        std::filesystem::remove(it->path(), remove_ec);
    }
}

bool write_all(std::FILE* f, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
}

// Makes the rename itself durable; file systems that cannot sync a folder say EINVAL, which is no error.
Result<> sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Error("cannot open folder " + folder.string() + ": " + errno_text(errno));
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    const std::string why =
        ok ? std::string() : "cannot sync folder " + folder.string() + ": " + errno_text(errno);
    ::close(fd);
    if (!ok) return Error(why);
    return {};
}

}  // namespace

Prefs::Prefs(std::filesystem::path path) : path_(std::move(path)) {
    const Result<std::filesystem::path> followed = follow_links(path_);
    if (!followed) {
        target_ = path_;
        load_error_ = fmt::format("preferences file {}: {}", path_.string(), followed.message());
        log_error(load_error_);
        return;
    }
    target_ = *followed;
    const Result<std::optional<std::string>> read = read_saves(target_);
    // Only a path that can hold saves gets a lock beside it.
    if (read) take_lock();
    if (read && !read->has_value()) return;  // no file yet: a first run
    if (!read) {
        // Only a regular file is ever moved aside: a folder or a device named by mistake stays as it is.
        load_error_ = fmt::format("preferences file {} cannot be used ({}); it is left as it is",
                                  path_.string(), read.message());
        log_error(load_error_);
        return;
    }
    const std::string& text = **read;
    std::string reason;
    std::vector<std::string> problems;
    auto parsed = parse_keeping_good(text, problems);
    if (!parsed) reason = parsed.message();
    if (open_elsewhere() && (!parsed || !problems.empty())) {
        // The file belongs to the copy that holds it: nothing is moved or copied from here.
        if (parsed) values_ = std::move(*parsed);
        log_warning(fmt::format("preferences file {} is damaged ({}); left to the copy that holds it",
                                path_.string(), parsed ? problems.front() : reason));
        return;
    }
    if (parsed) {
        values_ = std::move(*parsed);
        if (problems.empty()) return;
        // The good keys stay; the file is rewritten without the bad ones at the next commit.
        dirty_ = true;
        const std::string what =
            std::accumulate(std::next(problems.begin()), problems.end(), problems.front(),
                            [](const std::string& a, const std::string& b) { return a + "; " + b; });
        const Result<std::filesystem::path> copied = copy_aside(target_, text);
        if (copied) damaged_ = *copied;
        log_warning(
            fmt::format("preferences file {} has bad values ({}); reset those to their defaults and "
                        "kept the rest{}",
                        path_.string(), what,
                        damaged_ ? "; the original is kept as " + damaged_->string()
                                 : "; no copy of the original could be kept (" + copied.message() + ")"));
        return;
    }
    const Result<std::filesystem::path> moved = move_aside(target_);
    if (moved) damaged_ = *moved;
    if (damaged_) {
        log_warning(
            fmt::format("preferences file {} is damaged ({}); moved it to {} and started from defaults",
                        path_.string(), reason, damaged_->string()));
    } else {
        log_warning(
            fmt::format("preferences file {} is damaged ({}) and could not be moved aside ({}); "
                        "started from defaults",
                        path_.string(), reason, moved.message()));
    }
}

bool Prefs::take_lock() {
    lock_ = SavesLock(target_);
    if (!open_elsewhere()) {
        remove_stale_temps(target_);
        return false;
    }
    log_warning(
        fmt::format("the game is open elsewhere ({} is held by another copy); this copy plays without "
                    "saving",
                    lock_.file().string()));
    return true;
}

void Prefs::warn_type(const std::string& key, const char* wanted) const {
    if (!type_warned_.insert(key).second) return;
    log_warning(fmt::format("preferences: \"{}\" does not hold {}; read as its default", key, wanted));
}

int32_t Prefs::get_int(const std::string& key, int32_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    if (!v) warn_type(key, "an integer");
    return v ? *v : fallback;
}

float Prefs::get_float(const std::string& key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const float* v = std::get_if<float>(&it->second);
    if (!v) warn_type(key, "a float");
    return v ? *v : fallback;
}

void Prefs::set_int(const std::string& key, int32_t value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        const int32_t* old = std::get_if<int32_t>(&it->second);
        if (old && *old == value) return;
        it->second = value;
    } else {
        values_.emplace(key, value);
    }
    dirty_ = true;
}

void Prefs::set_float(const std::string& key, float value) {
    // The file is JSON, which has no NaN or infinity; storing one would damage the file at the next commit.
    if (!std::isfinite(value)) {
        log_warning(fmt::format("preferences: ignored non-finite value for {}", key));
        return;
    }
    auto it = values_.find(key);
    if (it != values_.end()) {
        // Compared by bits: -0.0 replacing 0.0 is a change the file should keep.
        const float* old = std::get_if<float>(&it->second);
        if (old && engine::bit_cast<uint32_t>(*old) == engine::bit_cast<uint32_t>(value)) return;
        it->second = value;
    } else {
        values_.emplace(key, value);
    }
    dirty_ = true;
}

bool Prefs::has_key(const std::string& key) const {
    return values_.count(key) != 0;
}

void Prefs::delete_key(const std::string& key) {
    if (values_.erase(key)) dirty_ = true;
}

void Prefs::delete_all() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

bool Prefs::commit() {
    if (!dirty_) return true;
    if (path_.empty()) {
        dirty_ = false;
        return true;
    }
    if (!load_error_.empty()) return false;  // said once at load: nothing is written there
    if (open_elsewhere()) {
        dirty_ = false;  // said once at load: the other copy's saves are left as they are
        return true;
    }
    const std::filesystem::path& file = target_;
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const std::filesystem::path temp = file.string() + ".tmp-" + std::to_string(::getpid());
    auto fail = [&](const std::string& reason) {
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        // A full disk or a read-only folder fails every frame until it is mended; one line says it.
        if (!failing_)
            log_error(fmt::format("could not save preferences to {}: {}; will retry, and say when it works",
                                  path_.string(), reason));
        failing_ = true;
        retry_delay_ = std::min(60.0, retry_delay_ > 0 ? retry_delay_ * 2 : 1.0);
        return false;
    };

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail("cannot create folder " + folder.string() + ": " + ec.message());
    // A first run: with the folder there now, so can the lock be.
    if (lock_.state() == SavesLock::State::none && take_lock()) {
        dirty_ = false;
        return true;
    }

    std::FILE* f = std::fopen(temp.c_str(), "wbe");
    if (!f) return fail("cannot create " + temp.string() + ": " + errno_text(errno));
    std::string problem;
    if (!write_all(f, serialize(values_)))
        problem = "cannot write " + temp.string() + ": " + errno_text(errno);
    // The data must be on disk before the rename publishes it, or a power cut could leave an empty file.
    else if (::fsync(::fileno(f)) != 0)
        problem = "cannot sync " + temp.string() + ": " + errno_text(errno);
    if (std::fclose(f) != 0 && problem.empty())
        problem = "cannot write " + temp.string() + ": " + errno_text(errno);
    if (!problem.empty()) return fail(problem);

    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        return fail("cannot replace the file: " + errno_text(errno));
    }
    if (const Result<> synced = sync_folder(folder); !synced) return fail(synced.message());
    file_saved(file);
    if (failing_) log_message(fmt::format("preferences saved to {} again", path_.string()));
    failing_ = false;
    retry_delay_ = 0;
    dirty_ = false;
    return true;
}

bool Prefs::commit_when_due(double now) {
    if (!dirty_) return true;
    if (failing_ && now < retry_at_) return false;
    const bool ok = commit();
    if (!ok) retry_at_ = now + retry_delay_;
    return ok;
}

Result<std::map<std::string, Prefs::Value>> Prefs::parse(const std::string& text) {
    std::vector<std::string> problems;
    Result<std::map<std::string, Value>> values = parse_keeping_good(text, problems);
    if (values && !problems.empty()) return Error(problems.front());
    return values;
}

Result<std::map<std::string, Prefs::Value>> Prefs::parse_keeping_good(const std::string& text,
                                                                      std::vector<std::string>& problems) {
    const Result<nlohmann::json> parsed = parse_json(text);
    if (!parsed) return parsed.error();
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object()) return Error("the document is not an object");
    if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"] != format_version)
        return Error(fmt::format("\"version\" must be {}", format_version));
    if (!doc.contains("values") || !doc["values"].is_object()) return Error("\"values\" must be an object");
    for (const auto& [name, member] : doc.items()) {
        if (name != "version" && name != "values")
            problems.push_back(fmt::format("unknown field \"{}\"", name));
    }

    std::map<std::string, Value> values;
    for (const auto& [key, entry] : doc["values"].items()) {
        if (!entry.is_object() || entry.size() != 1 || (!entry.contains("int") && !entry.contains("float"))) {
            problems.push_back(
                fmt::format("value \"{}\" must be an object with one field, \"int\" or \"float\"", key));
        } else if (entry.contains("int")) {
            const auto& v = entry["int"];
            if (!v.is_number_integer()) {
                // A float here is no integer: it is reported, never cut to a whole number or to 0.
                problems.push_back(
                    fmt::format("value \"{}\": \"int\" must be an integer, not {}", key, v.dump()));
                continue;
            }
            // Compared in the type nlohmann stored it as, so huge unsigned numbers do not wrap into range.
            const bool in_range = v.is_number_unsigned()
                                      ? v.get<uint64_t>() <= uint64_t{std::numeric_limits<int32_t>::max()}
                                      : v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                            v.get<int64_t>() <= std::numeric_limits<int32_t>::max();
            if (!in_range) {
                problems.push_back(
                    fmt::format("value \"{}\": {} does not fit a 32-bit integer", key, v.dump()));
                continue;
            }
            values.emplace(key, static_cast<int32_t>(v.get<int64_t>()));
        } else {
            const auto& v = entry["float"];
            if (!v.is_number()) {
                problems.push_back(
                    fmt::format("value \"{}\": \"float\" must be a number, not {}", key, v.dump()));
                continue;
            }
            const double d = v.get<double>();
            const float f = static_cast<float>(d);
            if (!std::isfinite(d) || !std::isfinite(f)) {
                problems.push_back(fmt::format("value \"{}\": {} is not a finite float", key, v.dump()));
                continue;
            }
            values.emplace(key, f);
        }
    }
    return values;
}

std::string Prefs::serialize(const std::map<std::string, Value>& values) {
    json doc;
    doc["version"] = format_version;
    json& out = doc["values"] = json::object();
    for (const auto& [key, value] : values) {
        if (const int32_t* i = std::get_if<int32_t>(&value)) {
            out[key] = {{"int", *i}};
        } else {
            // A double holds every float exactly, and nlohmann prints doubles so they read back
            // bit-identical.
            out[key] = {{"float", static_cast<double>(std::get<float>(value))}};
        }
    }
    // Invalid UTF-8 in a key would otherwise throw here; replacing it keeps the rest of the file.
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace engine
