// The desktop window on a 1600x900 screen: smaller than the screen at first, the whole screen after
// F11, back to its own size and place after a second F11, and opened there on the next start.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/core/desktop_settings.h"
#include "engine/engine.h"
#include "engine/render/window.h"
#include "engine/ui/ui_system.h"
#include "support/process.h"
#include "support/virtual_display.h"
#include "support/world.h"

namespace {

using testing_support::TempDir;
using testing_support::VirtualDisplay;

// Holds the window's size and place as one value, so that settle can tell from four numbers
// whether the window has stopped changing, and the test can compare the window before, during and
// after the switch.
struct Size {
    int w = 0, h = 0, x = 0, y = 0;
};

Size window_size(engine::Window& w) {
    Size s;
    SDL_GetWindowSize(w.sdl_window(), &s.w, &s.h);
    SDL_GetWindowPosition(w.sdl_window(), &s.x, &s.y);
    return s;
}

// Only queues a key-down on SDL's event queue. The window sees it at its next poll_events, so each
// press has to be followed by settle before anything is checked.
void press(engine::Window& w, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(w.sdl_window());
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

// Lets the X server carry out what the window asked for, then reads the size back.
Size settle(engine::Engine& engine, engine::Window& w) {
    Size last{-1, -1, -1, -1};
    for (int i = 0; i < 40; ++i) {
        w.poll_events();
        engine.step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        const Size now = window_size(w);
        // A request the X server has not carried out yet looks just like a window at rest, so the
        // first five passes never count as settled. The earliest return is at i = 5, when the
        // reading equals the one from i = 4. A window that keeps changing ends the loop after 40
        // passes, about a second of sleeping, and gives the last reading without failing.
        if (i > 4 && now.w == last.w && now.h == last.h && now.x == last.x && now.y == last.y) return now;
        last = now;
    }
    return last;
}

engine::WindowOptions options_from(const engine::DesktopValues& v) {
    engine::WindowOptions o;
    o.width = v.width;
    o.height = v.height;
    // The settings mark a centred window with kCentred, while the window options use INT_MIN, so
    // the marker is translated for each axis on its own.
    o.x = v.x == engine::DesktopValues::kCentred ? INT_MIN : v.x;
    o.y = v.y == engine::DesktopValues::kCentred ? INT_MIN : v.y;
    o.fullscreen = v.fullscreen;
    return o;
}

TEST(DesktopWindow, F11CoversTheScreenAndASecondF11BringsTheWindowBackWhereTheNextStartOpensIt) {
    VirtualDisplay display("1600x900x24");
    if (!display.failure().empty()) GTEST_SKIP() << "no virtual display: " << display.failure();
    TempDir dir;
    const auto file =
        dir.path() / "robot-game" / "settings.json";  // where the game looks under XDG_CONFIG_HOME
    engine::EngineConfig config;
    config.headless = false;
    config.assets_dir = ROBOT_GAME_SOURCE_ASSETS;
    Size before;
    {
        engine::Engine engine(config);
        auto& settings = engine.module<engine::DesktopSettings>();
        settings.load(file);
        auto opened = engine::Window::open(engine, options_from(settings.values));
        ASSERT_TRUE(opened) << opened.message();
        auto window = std::move(*opened);
        before = settle(engine, *window);
        EXPECT_LT(before.w, 1600);
        EXPECT_LT(before.h, 900);

        press(*window, SDLK_F11);
        const Size full = settle(engine, *window);
        EXPECT_EQ(full.w, 1600);
        EXPECT_EQ(full.h, 900);
        EXPECT_TRUE(settings.values.fullscreen);
        EXPECT_EQ(engine.module<engine::UiSystem>().screen_size, (engine::Vec2{1600, 900}))
            << "the UI lays out on the new size";

        press(*window, SDLK_RETURN, KMOD_LALT);  // Alt+Enter is the same switch
        const Size back = settle(engine, *window);
        EXPECT_EQ(back.w, before.w);
        EXPECT_EQ(back.h, before.h);
        EXPECT_EQ(back.x, before.x);
        EXPECT_EQ(back.y, before.y);
        EXPECT_FALSE(settings.values.fullscreen);
        window.reset();
        ASSERT_TRUE(settings.save());
    }
    // The game itself, started again with that settings folder, opens its window there.
    const std::string cmd = "XDG_CONFIG_HOME=" + dir.path().string() + " " + std::string(ROBOT_GAME_BINARY) +
                            " --seconds 0.5 --prefs " + (dir.path() / "prefs.json").string() + " --log " +
                            (dir.path() / "log.txt").string() + " 2>&1";
    const testing_support::ProcessRun run = testing_support::run_shell(cmd);
    std::string output = run.out;
    EXPECT_EQ(run.status, 0) << output;
    // The log's messages go to the log file only.
    std::ifstream log(dir.path() / "log.txt");
    output.append(std::istreambuf_iterator<char>(log), {});
    const std::string opened = "window open: " + std::to_string(before.w) + "x" + std::to_string(before.h) +
                               " at " + std::to_string(before.x) + "," + std::to_string(before.y) + ",";
    EXPECT_NE(output.find(opened), std::string::npos) << "expected '" << opened << "' in\n" << output;
}

}  // namespace
