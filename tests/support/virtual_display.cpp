/*
 * Starts an X server as a child process, waits until it accepts clients and points DISPLAY at it.
 * The constructor looks for a free display number and tries up to three times, each time handing
 * the launch and the wait to start(). Once that has worked, a window manager can be started on the
 * same display, which it finds through the inherited environment. The destructor stops and reaps
 * both children.
 */
#include "support/virtual_display.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

namespace {
// Walks PATH as a shell would: "/a:/b" tries /a, then /b. An empty entry yields the bare name,
// which means the current directory.
std::optional<fs::path> find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return std::nullopt;
}
}  // namespace

VirtualDisplay::VirtualDisplay(std::string screen) : screen_(std::move(screen)) {
    const auto xvfb = find_program("Xvfb");
    if (!xvfb) {
        failure_ = "Xvfb is not installed";
        return;
    }
    // Test processes running side by side mostly begin at different numbers, from 100 to 499:
    // process 1234 begins at 134.
    int number = 100 + static_cast<int>(::getpid() % 400);
    // Another process can take the number between the check for its files and the launch, so a
    // failed start moves on to the next one.
    for (int attempt = 0; attempt < 3; ++attempt, ++number) {
        while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
               fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            ++number;
        if (start(*xvfb, number)) return;
    }
    // start() sets no message when the server exits early, so that case gets this general one.
    if (failure_.empty()) failure_ = "Xvfb did not start";
}

VirtualDisplay::~VirtualDisplay() {
    // The window manager goes first, while the display it is connected to still exists.
    if (wm_pid_ > 0) {
        ::kill(wm_pid_, SIGTERM);
        ::waitpid(wm_pid_, nullptr, 0);
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (had_display_)
        ::setenv("DISPLAY", old_display_.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

bool VirtualDisplay::start_window_manager() {
    const auto openbox = find_program("openbox");
    // A repeated call starts nothing and reports true if the manager was already started; without
    // a display or openbox the answer is false.
    if (pid_ <= 0 || !openbox || wm_pid_ > 0) return wm_pid_ > 0;
    std::vector<std::string> args = {"openbox"};
    std::vector<char*> argv = {args[0].data(), nullptr};
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, openbox->c_str(), &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    if (rc != 0) return false;
    // It takes the display over in a moment; a window opened before that is simply placed later.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // With WNOHANG a running child gives 0, so a match means openbox has already exited and has
    // just been reaped; wm_pid_ then stays unset.
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
    wm_pid_ = pid;
    return true;
}

bool VirtualDisplay::start(const fs::path& xvfb, int number) {
    const std::string display = ":" + std::to_string(number);
    std::vector<std::string> args = {"Xvfb", display, "-screen", "0", screen_, "-nolisten", "tcp"};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must stay unchanged until the spawn call
    // returns.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, xvfb.c_str(), &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    if (rc != 0) {
        failure_ = "cannot run Xvfb";
        return false;
    }
    const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The server's socket file is the sign that it is ready; it is looked for every 50 ms, about
    // 100 times at most.
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;  // it gave up (display taken?)
        if (fs::exists(socket)) {
            // Recorded only on success, so the destructor signals no server that start() has
            // already reaped.
            pid_ = pid;
            if (const char* old = std::getenv("DISPLAY")) {
                had_display_ = true;
                old_display_ = old;
            }
            ::setenv("DISPLAY", display.c_str(), 1);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    failure_ = "Xvfb did not come up within 5 seconds";
    return false;
}

}  // namespace testing_support
