#pragma once
// One run of the game itself, headless or in a window: its engine, log sinks, script and limits. The
// desktop loops and the browser's frame loop drive it the same way:
//
//   GameSession session(options, out, err);
//   if (session.start())
//       while (session.frame()) {}   // or one frame(dt) per frame the window or the browser gives
//   return session.finish();
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/bot/bot.h"
#include "app/driver/log_sinks.h"
#include "app/driver/options.h"
#include "app/driver/script.h"
#include "engine/core/log.h"

namespace engine {
class Engine;
}

namespace robot_game {

class GameSession {
  public:
    GameSession(Options options, std::ostream& out, std::ostream& err);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Opens the engine, loads the first scene and runs the script's steps due at once. False when no
    // frame is to run: the run could not start (finish() then gives its status) or is over already.
    bool start();
    // One frame of `dt` seconds, then the script's steps that are due. False once the run is over.
    bool frame(double dt);
    // One frame of the engine's fixed frame time (headless).
    bool frame();
    // No failure, no quit, and within the frame and time limits.
    bool keep_going() const;
    // Prints the dump and the demo's report; returns the exit status.
    int finish();

    bool headless() const { return headless_; }
    engine::Engine& engine() { return *engine_; }

  private:
    struct Progress {
        int32_t coins = 0, unlocked = 0;
    };
    bool fail(int status, const std::string& reason);
    bool read_script(const std::string& path);
    bool open_engine();
    void apply_window_options();
    bool load_first_scene();
    void after_frame();
    Progress progress() const;
    void report_demo();
    bool start_bot();
    void bot_frame();

    Options opt_;
    std::ostream& out_;
    std::ostream& err_;
    engine::TerminalSink terminal_;
    // With --log FILE the log goes to that file; the terminal keeps only the warnings and errors.
    WarningsAndErrors terminal_share_{terminal_};
    SinkGuard terminal_guard_;
    engine::FileSink file_sink_;
    SinkGuard file_guard_;
    // What "expect_log" steps look through: the latest lines only, or a long run's memory would grow
    // with every line it logs.
    engine::CaptureSink capture_;
    SinkGuard capture_guard_;
    Script script_;
    bool have_script_ = false;
    bool headless_ = false;
    bool demo_ = false;
    int window_width_ = 0, window_height_ = 0;
    double seconds_ = -1;  // the time limit, after the headless default
    Progress before_;
    std::string failure_;
    int status_ = -1;  // set when the run could not start
    std::unique_ptr<engine::Engine> engine_;
    // A bot playing one level in the window (--bot with touch input).
    struct WindowBot {
        Bot bot;
        int level = 0;
        int32_t coins_before = 0;
        double over_at = -1;
        bool completed = false;
    };
    std::optional<WindowBot> bot_;
};

}  // namespace robot_game
