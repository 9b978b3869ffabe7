#pragma once
// The engine log: one process-wide list of sinks. Rich-text colour tags stay in the text.
#include <fmt/format.h>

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

// Appends to a file, creating its folder. An unwritable file is reported once on stderr.
class FileSink : public LogSink {
  public:
    explicit FileSink(std::string path);
    ~FileSink() override;
    void write(const LogEntry& entry) override;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::FILE* file_ = nullptr;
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
