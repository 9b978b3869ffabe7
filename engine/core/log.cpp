#include "engine/core/log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include "engine/core/files.h"
#include "engine/core/paths.h"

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

FileSink::FileSink(std::string path, LogLimits limits) : path_(std::move(path)), limits_(limits) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    open();
    if (fd_ < 0) {
        const int err = errno;
        // ENXIO: a pipe nobody reads (opening it for writing would otherwise wait for a reader).
        std::fprintf(stderr, "warning: cannot write log file %s: %s\n", path_.c_str(),
                     ec             ? ec.message().c_str()
                     : err == ENXIO ? "no program reads that pipe"
                                    : std::strerror(err));
        return;
    }
    if (limits_.rotate_bytes > 0 && size_ >= limits_.rotate_bytes) rotate();
}

FileSink FileSink::for_run(const std::string& named) {
    if (!named.empty()) return FileSink(named);
    LogLimits rotated;
    rotated.rotate_bytes = uint64_t{1} << 20;
    return FileSink(default_log_path().string(), rotated);
}

FileSink::FileSink(FileSink&& other) noexcept
    : path_(std::move(other.path_)),
      limits_(other.limits_),
      fd_(std::exchange(other.fd_, -1)),
      regular_(other.regular_),
      size_(other.size_),
      written_(other.written_),
      capped_(other.capped_) {}

FileSink::~FileSink() {
    if (fd_ >= 0) ::close(fd_);
}

void FileSink::open() {
    // Non-blocking: neither a pipe without a reader nor a full one may stop the game. Close-on-exec,
    // so programs we start (the link opener) do not inherit the log.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd_ < 0) return;
    struct stat st {};
    regular_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    size_ = regular_ ? static_cast<uint64_t>(st.st_size) : 0;
}

void FileSink::rotate() {
    if (!regular_ || limits_.kept < 1) return;
    ::close(fd_);
    fd_ = -1;
    for (int n = limits_.kept; n >= 1; --n) {
        const std::string from = n == 1 ? path_ : path_ + "." + std::to_string(n - 1);
        std::rename(from.c_str(), (path_ + "." + std::to_string(n)).c_str());
    }
    open();
    if (fd_ < 0) stop("cannot start a new log file", errno);
}

void FileSink::stop(const char* why, int err) {
    std::fprintf(stderr, "warning: %s %s: %s; file logging stopped\n", why, path_.c_str(),
                 std::strerror(err));
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void FileSink::write(const LogEntry& entry) {
    if (fd_ < 0 || capped_) return;
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::string line = fmt::format("{} {}: {}\n", stamp, severity_name(entry.severity), entry.text);
    if (written_ + line.size() > limits_.run_bytes) {
        capped_ = true;
        line = fmt::format(
            "{} warning: this run has reached its log limit of {}; its further lines go "
            "to the terminal only\n",
            stamp, size_text(limits_.run_bytes));
    } else if (limits_.rotate_bytes > 0 && size_ > 0 && size_ + line.size() > limits_.rotate_bytes) {
        rotate();
        if (fd_ < 0) return;
    }
    // Written with one call per line, unbuffered, so a crash keeps everything up to its cause.
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;  // a full pipe: the line is left out rather than the game held up
        } else {
            stop("cannot write log file", n < 0 ? errno : EIO);
            return;
        }
    }
    written_ += done;
    size_ += done;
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
