#pragma once
// The engine log: one process-wide list of sinks. Rich-text colour tags stay in the text.
#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

enum class Severity { error, assertion, warning, message, exception };

const char* severity_name(Severity s);

struct LogEntry {
    Severity severity;
    std::string text;
};

class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void write(const LogEntry& entry) = 0;
};

// Writes every entry to stderr, prefixed by its severity unless it is a plain message.
class TerminalSink : public LogSink {
  public:
    void write(const LogEntry& entry) override;
};

// How much a log file may grow. One run writes at most `run_bytes`, so a flood of lines cannot fill
// the disk and its first lines (the cause) stay. With `rotate_bytes`, a file that has reached it is
// renamed NAME.1 (NAME.1 becomes NAME.2 and so on, `kept` of them) and a new one begun.
struct LogLimits {
    uint64_t run_bytes = uint64_t{2} << 20;
    uint64_t rotate_bytes = 0;  // 0: never rotated, appended as asked
    int kept = 3;
};

// Appends to a file, creating its folder. An unwritable file is reported once on stderr; so is a pipe
// that nothing reads, and a line that a full pipe would have made the game wait for is left out.
class FileSink : public LogSink {
  public:
    explicit FileSink(std::string path, LogLimits limits = {});
    // The log of one run: the file named on the command line, appended as asked; else the default
    // log in the state folder, rotated.
    static FileSink for_run(const std::string& named);
    FileSink(FileSink&& other) noexcept;
    FileSink& operator=(FileSink&&) = delete;
    ~FileSink() override;
    void write(const LogEntry& entry) override;
    const std::string& path() const { return path_; }

  private:
    void open();
    void rotate();
    void stop(const char* why, int err);

    std::string path_;
    LogLimits limits_;
    int fd_ = -1;
    bool regular_ = false;  // sizes are counted, and a full file rotated, only for a regular file
    uint64_t size_ = 0;     // of the file now
    uint64_t written_ = 0;  // by this run
    bool capped_ = false;   // the run's limit was reached
};

// Keeps the entries for tests and the scripted driver: every one, or with a limit the latest
// `limit` to 2 * `limit` of them, so a long run's memory stays bounded.
class CaptureSink : public LogSink {
  public:
    explicit CaptureSink(size_t limit = 0) : limit_(limit) {}
    void write(const LogEntry& entry) override;
    bool contains(std::string_view text) const;
    size_t count(std::string_view text) const;
    std::vector<std::string> texts() const;
    void clear() { entries.clear(); }
    // Entries dropped to keep within the limit.
    size_t dropped() const { return dropped_; }
    std::vector<LogEntry> entries;

  private:
    size_t limit_;
    size_t dropped_ = 0;
};

class Log {
  public:
    static Log& instance();
    void add_sink(LogSink* sink);  // not owned
    void remove_sink(LogSink* sink);
    void write(Severity severity, std::string text);

  private:
    std::vector<LogSink*> sinks_;
};

inline void log(Severity s, std::string text) {
    Log::instance().write(s, std::move(text));
}
inline void log_message(std::string text) {
    log(Severity::message, std::move(text));
}
inline void log_warning(std::string text) {
    log(Severity::warning, std::move(text));
}
inline void log_error(std::string text) {
    log(Severity::error, std::move(text));
}
inline void log_exception(std::string text) {
    log(Severity::exception, std::move(text));
}

}  // namespace engine
