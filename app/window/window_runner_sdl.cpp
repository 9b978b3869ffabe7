// The windowed frame loop: real frame times, input from the window, frames shown as they are drawn.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/driver/session.h"
#include "app/driver/window_runner.h"
#include "engine/core/desktop_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/window.h"

namespace robot_game {

namespace {

using Clock = std::chrono::steady_clock;

// A stall (a breakpoint, a dragged window) counts as at most this long.
constexpr double kMaxFrameSeconds = 0.25;
constexpr double kFallbackFrameSeconds = 1.0 / 60.0;
// How long a minimised window sleeps between looks at its events.
constexpr int kMinimisedWaitMs = 100;

void sleep_until_next_frame(Clock::time_point frame_start, double frame_seconds) {
    const auto due = frame_start + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(frame_seconds));
    if (Clock::now() < due) std::this_thread::sleep_until(due);
}

// Without a window the game still plays, at the pace a window would have had.
void run_without_window(GameSession& session) {
    while (session.keep_going()) {
        const auto start = Clock::now();
        if (!session.frame(kFallbackFrameSeconds)) break;
        sleep_until_next_frame(start, kFallbackFrameSeconds);
    }
}

// The window the settings describe, on a display that is there now. The video system must be up.
engine::WindowOptions window_options(engine::DesktopSettings& settings) {
    std::vector<engine::DisplayArea> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0) displays.push_back({r.x, r.y, r.w, r.h});
    }
    settings.fit_to(displays);
    const engine::DesktopValues& v = settings.values;
    engine::WindowOptions o;
    o.width = v.width;
    o.height = v.height;
    o.x = v.x == engine::DesktopValues::kCentred ? INT_MIN : v.x;
    o.y = v.y == engine::DesktopValues::kCentred ? INT_MIN : v.y;
    o.display = v.display;
    o.fullscreen = v.fullscreen;
    return o;
}

void run_window(GameSession& session) {
    engine::Engine& engine = session.engine();
    engine::DesktopSettings& settings = engine.module<engine::DesktopSettings>();
    // Held for the whole run (the window takes its own share): one connection to the display.
    const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    struct VideoGuard {
        bool on;
        ~VideoGuard() {
            if (on) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    } video_guard{video};
    engine::Result<std::unique_ptr<engine::Window>> opened =
        engine::Window::open(engine, video ? window_options(settings) : engine::WindowOptions{});
    if (!opened) {
        engine::log_error("cannot open the window (" + opened.message() + "); running without one");
        run_without_window(session);
        return;
    }
    std::unique_ptr<engine::Window> window = std::move(*opened);
    // A level's load is built over a few frames behind the loading panel instead of stalling one;
    // headless runs and replays keep loading in the frame that asks.
    engine.set_staged_loads(true);
    auto last = Clock::now();
    double dt = kFallbackFrameSeconds;  // the first frame has no previous one to measure from
    while (session.keep_going()) {
        const auto start = Clock::now();
        if (!window->poll_events()) break;
        if (window->minimized()) {
            // Nothing to draw and nobody watching: wait for the window to come back. The game's
            // clock does not run meanwhile (a level is paused by the focus loss anyway).
            SDL_WaitEventTimeout(nullptr, kMinimisedWaitMs);
            last = Clock::now();
            continue;
        }
        const bool more = session.frame(dt);
        window->present();
        if (!more) break;
        int fps = engine.app().target_frame_rate();
        if (fps <= 0 && settings.values.frame_rate_cap > 0) fps = settings.values.frame_rate_cap;
        if (fps <= 0 && !settings.values.vsync) fps = 0;
        if (fps > 0) sleep_until_next_frame(start, 1.0 / fps);
        const auto now = Clock::now();
        dt = std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, kMaxFrameSeconds);
        last = now;
    }
    settings.save();
}

}  // namespace

bool display_available() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

void install_window_runner() {
    window_runner() = &run_window;
}

}  // namespace robot_game
