#include "engine/core/log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace engine {

const char* severity_name(Severity s) {
    switch (s) {
        case Severity::error:
            return "error";
        case Severity::assertion:
            return "assertion";
        case Severity::warning:
            return "warning";
        case Severity::message:
            return "message";
        case Severity::exception:
            return "exception";
    }
    return "unknown";
}

namespace {

// Plain stdio rather than fmt::print: a failed write to a closed terminal must not throw out of the log.
void put_line(std::FILE* out, const char* prefix, const std::string& text) {
    if (prefix) {
        std::fputs(prefix, out);
        std::fputs(": ", out);
    }
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
}

}  // namespace

void TerminalSink::write(const LogEntry& entry) {
    // Everything goes to stderr: stdout is kept for the state dumps that scripts read.
    put_line(stderr, entry.severity == Severity::message ? nullptr : severity_name(entry.severity),
             entry.text);
}

FileSink::FileSink(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // Close-on-exec, so programs we start (the link opener) do not inherit the log.
    file_ = std::fopen(path_.c_str(), "ae");
    if (!file_) {
        const int err = errno;
        std::fprintf(stderr, "warning: cannot write log file %s: %s\n", path_.c_str(),
                     ec ? ec.message().c_str() : std::strerror(err));
    }
}

FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}

void FileSink::write(const LogEntry& entry) {
    if (!file_) return;
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(file_, "%s %s: ", stamp, severity_name(entry.severity));
    std::fwrite(entry.text.data(), 1, entry.text.size(), file_);
    std::fputc('\n', file_);
    // Flushed per line so a crash keeps everything up to its cause.
    if (std::fflush(file_) != 0 || std::ferror(file_)) {
        const int err = errno;
        std::fprintf(stderr, "warning: cannot write log file %s: %s; file logging stopped\n", path_.c_str(),
                     std::strerror(err));
        std::fclose(file_);
        file_ = nullptr;
    }
}

void CaptureSink::write(const LogEntry& entry) {
    // Dropped in halves, so each entry is moved at most once on average.
    if (limit_ > 0 && entries.size() >= 2 * limit_) {
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(limit_));
        dropped_ += limit_;
    }
    entries.push_back(entry);
}

bool CaptureSink::contains(std::string_view text) const {
    return count(text) > 0;
}

size_t CaptureSink::count(std::string_view text) const {
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](const LogEntry& e) {
        return e.text.find(text) != std::string::npos;
    }));
}

std::vector<std::string> CaptureSink::texts() const {
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const LogEntry& e : entries) out.push_back(e.text);
    return out;
}

Log& Log::instance() {
    static Log log;
    return log;
}

void Log::add_sink(LogSink* sink) {
    if (!sink || std::find(sinks_.begin(), sinks_.end(), sink) != sinks_.end()) return;
    sinks_.push_back(sink);
}

void Log::remove_sink(LogSink* sink) {
    std::erase(sinks_, sink);
}

void Log::write(Severity severity, std::string text) {
    const LogEntry entry{severity, std::move(text)};
    for (LogSink* sink : sinks_) {
        // Logging is called from error paths; a failing sink must not turn into a second failure.
        try {
            sink->write(entry);
        } catch (...) {
        }
    }
}

}  // namespace engine
