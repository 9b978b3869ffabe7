// The windowed frame loop: real frame times, input from the window, frames shown as they are drawn.
#include <algorithm>
#include <chrono>
#include <thread>

#include "app/driver/window_runner.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/window.h"

namespace robot_game {

namespace {

using Clock = std::chrono::steady_clock;

// A stall (a breakpoint, a dragged window) counts as at most this long.
constexpr double kMaxFrameSeconds = 0.25;
constexpr double kFallbackFrameSeconds = 1.0 / 60.0;

void sleep_until_next_frame(Clock::time_point frame_start, double frame_seconds) {
    const auto due = frame_start + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(frame_seconds));
    if (Clock::now() < due) std::this_thread::sleep_until(due);
}

// Without a window the game still plays, at the pace a window would have had.
void run_without_window(engine::Engine& engine, const std::function<bool()>& keep_going,
                        const std::function<void()>& after_frame) {
    while (keep_going()) {
        const auto start = Clock::now();
        engine.step(kFallbackFrameSeconds);
        after_frame();
        sleep_until_next_frame(start, kFallbackFrameSeconds);
    }
}

void run_window(engine::Engine& engine, const std::function<bool()>& keep_going,
                const std::function<void()>& after_frame) {
    std::string error;
    std::unique_ptr<engine::Window> window = engine::Window::open(engine, engine::WindowOptions{}, error);
    if (!window) {
        engine::log_error("cannot open the window (" + error + "); running without one");
        run_without_window(engine, keep_going, after_frame);
        return;
    }
    auto last = Clock::now();
    double dt = kFallbackFrameSeconds;  // the first frame has no previous one to measure from
    while (keep_going()) {
        const auto start = Clock::now();
        if (!window->poll_events()) break;
        engine.step(dt);
        after_frame();
        window->present();
        const int fps = engine.app().target_frame_rate();
        if (fps > 0) sleep_until_next_frame(start, 1.0 / fps);
        const auto now = Clock::now();
        dt = std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, kMaxFrameSeconds);
        last = now;
    }
}

[[maybe_unused]] const bool registered = (window_runner() = &run_window, true);

}  // namespace

}  // namespace robot_game
