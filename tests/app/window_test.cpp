// The window under a virtual X display: the scene and the UI reach the screen, input reaches the game.
// Skipped where no X server can be started or it offers no OpenGL 3.3 core context.
#include <SDL.h>
#include <gtest/gtest.h>

#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <iterator>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui.h"
#include "support/process.h"
#include "support/virtual_display.h"
#include "support/world.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::VirtualDisplay;
using testing_support::World;

// Three bytes per pixel, rows stored one after another without padding. The accessor does not
// check its arguments, so callers have to stay within width and height.
struct Png {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Pixel (x, y) with y counted from the top row.
    std::array<int, 3> at(int x, int y) const {
        // In an image 1280 wide, pixel (2, 1) starts at byte (1 * 1280 + 2) * 3 = 3846.
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

std::optional<Png> read_png(const fs::path& file) {
    int w = 0, h = 0, n = 0;
    // The last argument makes stb_image deliver three channels whatever the file holds; n receives
    // the file's own count and is not used.
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 3);
    if (!data) return std::nullopt;
    // The vector takes a copy of the pixels, which is why stb_image's buffer can be freed before
    // returning.
    Png png{w, h,
            std::vector<unsigned char>(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 3)};
    stbi_image_free(data);
    return png;
}

// Adds up the distances of the three channels, from 0 for the same colour to 765 for black against
// white. Black against a colour of (32, 96, 255) gives about 383. The cast cuts off fractions, so
// equal colours can differ by one per channel, and comparisons need a small tolerance.
int difference(const std::array<int, 3>& a, const engine::Color& c) {
    return std::abs(a[0] - static_cast<int>(c.r * 255)) + std::abs(a[1] - static_cast<int>(c.g * 255)) +
           std::abs(a[2] - static_cast<int>(c.b * 255));
}

// Draws one label from the immediate-mode pass.
class ShieldLabel : public engine::Behaviour {
  public:
    // The place and the pure green colour are what the screenshot test scans for, so a change here
    // needs the same change there.
    void on_gui(engine::Gui& gui) override {
        engine::GuiStyle style;
        style.font_size = 32;
        style.color = engine::Color{0, 1, 0, 1};
        gui.label(20, 200, 300, 40, "SHIELD 100", style);
    }
};

// The status stays -1 when the command could not be started, and is also -1 when it did not end by
// a normal exit, so neither passes for exit code 0.
struct GameRun {
    int status = -1;
    std::string output;  // stdout and stderr together
};

// Runs robot-game with `args` (and its files in `dir`), the environment changed by `env_prefix`.
GameRun run_game(const std::string& env_prefix, const std::string& args, const TempDir& dir) {
    // The window's settings file goes to the test's folder too, never the user's config.
    const std::string cmd = "XDG_CONFIG_HOME=" + dir.path().string() + " " + env_prefix +
                            std::string(ROBOT_GAME_BINARY) + " " + args + " --prefs " +
                            (dir.path() / "prefs.json").string() + " --log " +
                            (dir.path() / "log.txt").string() + " 2>&1";
    const testing_support::ProcessRun shell = testing_support::run_shell(cmd);
    GameRun run{shell.status, shell.out};
    // The log's messages go to the log file only.
    std::ifstream log(dir.path() / "log.txt");
    run.output.append(std::istreambuf_iterator<char>(log), {});
    return run;
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = std::make_unique<VirtualDisplay>();
        if (!display_->failure().empty()) GTEST_SKIP() << "no virtual display: " << display_->failure();
        engine::EngineConfig config;
        config.headless = false;
        config.assets_dir = ROBOT_GAME_SOURCE_ASSETS;
        engine_ = std::make_unique<engine::Engine>(config);
        ASSERT_EQ(engine_->load_scene_file(World::fixture_path("window_scene"), "window_scene").message(),
                  "");
        auto opened = engine::Window::open(*engine_, engine::WindowOptions{});
        if (!opened)
            GTEST_SKIP() << "the virtual display offers no OpenGL 3.3 core context: " << opened.message();
        window_ = std::move(*opened);
    }
    void TearDown() override {
        window_.reset();
        engine_.reset();
        display_.reset();
    }
    // One frame as the game's loop runs it; `before_present` sees the drawn, not yet shown, frame.
    void frame(const std::function<void()>& before_present = {}) {
        window_->poll_events();
        engine_->step(1.0 / 60.0);
        if (before_present) before_present();
        window_->present();
    }

    std::unique_ptr<VirtualDisplay> display_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::Window> window_;
};

TEST_F(WindowTest, ScreenshotShowsTheSceneTheUiAndTheLabels) {
    TempDir dir;
    const fs::path shot = dir.path() / "frame.png";
    engine_->create_object("Hud").add_component<ShieldLabel>();
    frame();
    frame();
    bool saved = false;
    // The picture is taken before present, because OpenGL leaves the back buffer's content
    // undefined after a swap.
    frame([&] { saved = engine::save_screenshot(shot.string()); });
    ASSERT_TRUE(saved);
    const auto png = read_png(shot);
    ASSERT_TRUE(png);
    // The fixed numbers 1280 and 720 used further down depend on this size, so a different one
    // ends the test here.
    ASSERT_EQ(png->width, 1280);
    ASSERT_EQ(png->height, 720);
    const engine::Vec2 screen{1280, 720};

    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    struct Cube {
        const char* name;
        int channel;  // the colour the cube shows most
    };
    for (const Cube& c : {Cube{"Red Cube", 0}, Cube{"Green Cube", 1}}) {
        const engine::Vec3 p =
            cam->world_to_screen_point(engine_->find(c.name)->transform().position(), screen);
        // Screen points count y from the bottom and the image counts rows from the top: with 720
        // rows, a point at y = 500 lies in row 719 - 500 = 219.
        const int x = static_cast<int>(p.x), y = png->height - 1 - static_cast<int>(p.y);
        // Png::at does not check its range, so a cube outside the picture must stop the test
        // before its pixel is read.
        ASSERT_TRUE(x >= 0 && x < png->width && y >= 0 && y < png->height) << c.name;
        const auto px = png->at(x, y);
        EXPECT_GT(difference(px, cam->background), 60) << c.name << " is not drawn";
        for (int ch = 0; ch < 3; ++ch) {
            if (ch == c.channel) continue;
            // Compares channels with each other instead of with an exact colour, which leaves room
            // for shading: the cube's own channel only has to lead each of the others by more than
            // 40.
            EXPECT_GT(px[c.channel], px[ch] + 40) << c.name << " channel " << ch;
        }
    }
    // Background where nothing is drawn.
    EXPECT_LT(difference(png->at(640, 400), cam->background), 12);

    // The title: white text with a yellow word from its colour tag, inside the title's rect.
    auto* title = engine_->find("Canvas/Title")->get_component<engine::UIRect>();
    const auto r = title->screen_rect(screen);
    int yellow = 0, white = 0;
    // The rect's y is its lower edge, so the upper edge y + h gives the first image row: y = 600
    // and h = 80 would cover rows 40 to 119. The limits are clamped to the image because at does
    // not check them.
    for (int y = std::max(0, static_cast<int>(720 - (r.y + r.h)));
         y < std::min(720, static_cast<int>(720 - r.y)); ++y)
        for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(1280, static_cast<int>(r.x + r.w));
             ++x) {
            const auto px = png->at(x, y);
            // The comparison adds 1 or 0. Yellow needs a low blue and white a high one, so no
            // pixel counts for both, and blended pixels at the edges of letters may count for
            // neither.
            yellow += px[0] > 220 && px[1] > 220 && px[2] < 60;
            white += px[0] > 220 && px[1] > 220 && px[2] > 220;
        }
    EXPECT_GT(yellow, 100) << "the tagged word is drawn in its colour";
    EXPECT_GT(white, 100) << "the rest in the text's colour";

    // The label of the immediate-mode pass, placed from the top-left corner.
    int green = 0;
    // These rows need no flip, since the immediate-mode pass counts from the top as the image
    // does. The bounds are the label's rect: 300 by 40 pixels from (20, 200).
    for (int y = 200; y < 240; ++y)
        for (int x = 20; x < 320; ++x) {
            const auto px = png->at(x, y);
            green += px[1] > 220 && px[0] < 40 && px[2] < 40;
        }
    EXPECT_GT(green, 100) << "the on_gui label is drawn";

    // The health bar is drawn up to its fill amount only.
    auto* bar = engine_->find("Canvas/Health Bar")->get_component<engine::UIRect>();
    const auto b = bar->screen_rect(screen);
    // The image row through the middle of the bar, away from its upper and lower edges.
    const int bar_y = static_cast<int>(720 - (b.y + b.h / 2));
    const engine::Color bar_color{0x20 / 255.0f, 0x60 / 255.0f, 1, 1};
    // One sample at a quarter of the width must show the bar's colour and one at three quarters
    // must not, so the test holds for a fill that ends between the two.
    EXPECT_LT(difference(png->at(static_cast<int>(b.x + b.w * 0.25f), bar_y), bar_color), 12);
    EXPECT_GT(difference(png->at(static_cast<int>(b.x + b.w * 0.75f), bar_y), bar_color), 100);

    // Saving into a folder that does not exist has to be reported as false.
    EXPECT_FALSE(engine::save_screenshot((dir.path() / "no such folder" / "frame.png").string()));
}

// The first frames draw the levels' materials, the sky and the overlay's particles and bars once each,
// for the driver to compile them before a level needs them; none of it may show, and the sky covers
// the whole screen when it does.
TEST_F(WindowTest, TheDrawsWarmedInTheFirstFramesShowNothing) {
    TempDir dir;
    const fs::path shot = dir.path() / "frame.png";
    const engine::Color background = engine::Camera::main()->background;
    for (int i = 0; i < 8; ++i) {
        bool saved = false;
        frame([&] { saved = engine::save_screenshot(shot.string()); });
        ASSERT_TRUE(saved);
        const auto png = read_png(shot);
        ASSERT_TRUE(png);
        for (const auto& [x, y] :
             {std::pair{640, 400}, std::pair{0, 719}, std::pair{0, 0}, std::pair{1279, 719}})
            EXPECT_LT(difference(png->at(x, y), background), 12) << "frame " << i << " at " << x << "," << y;
    }
}

TEST_F(WindowTest, InputAndClosingReachTheGame) {
    auto& renderer = engine_->module<engine::Renderer>();
    int hook_calls = 0;
    renderer.debug_drawers.push_back([&](engine::DebugDraw& d) {
        ++hook_calls;
        d.line({0, 0, 0}, {0, 3, 0}, engine::Color::yellow());
    });
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F3;
    e.key.keysym.scancode = SDL_SCANCODE_F3;
    SDL_PushEvent(&e);
    frame();
    EXPECT_TRUE(renderer.debug_view) << "F3 turns the debug view on";
    EXPECT_EQ(hook_calls, 1) << "and its hooks draw in the frame";
    frame();
    EXPECT_EQ(hook_calls, 2);
    SDL_PushEvent(&e);
    frame();
    EXPECT_FALSE(renderer.debug_view);
    EXPECT_EQ(hook_calls, 2);

    // Keys, the mouse and touches reach the game's input; pointer positions count from the bottom-left.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_d;
    key.key.keysym.scancode = SDL_SCANCODE_D;
    SDL_PushEvent(&key);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 100;
    move.motion.y = 20;
    SDL_PushEvent(&move);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 100;
    click.button.y = 20;
    SDL_PushEvent(&click);
    frame();
    EXPECT_TRUE(engine::Input::get_key("d"));
    EXPECT_TRUE(engine::Input::get_key_down("d"));
    EXPECT_EQ(engine::Input::get_axis("Horizontal"), 1.0f);
    EXPECT_TRUE(engine::Input::get_button_down("Fire1"));
    EXPECT_EQ(engine::Input::pointer_position(), engine::Vec2(100, 700));
    key.type = SDL_KEYUP;
    SDL_PushEvent(&key);
    click.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&click);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 4;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    SDL_PushEvent(&finger);
    frame();
    EXPECT_FALSE(engine::Input::get_key("d"));
    EXPECT_EQ(engine::Input::get_axis("Horizontal"), 0.0f);
    // A finger on no element is the game's: on the right half it turns and aims, in pixels.
    EXPECT_FALSE(engine::Input::pointer_held()) << "the finger is not the UI's pointer";
    finger.type = SDL_FINGERMOTION;
    finger.tfinger.x = 0.55f;
    SDL_PushEvent(&finger);
    frame();
    EXPECT_FLOAT_EQ(engine::Input::get_axis("Mouse X"), 64.0f);

    EXPECT_FALSE(window_->close_requested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(window_->poll_events());
    EXPECT_TRUE(window_->close_requested());
}

TEST_F(WindowTest, TheGameRunsInTheWindowAndExitsCleanly) {
    window_.reset();  // the game opens its own
    TempDir dir;
    const GameRun run = run_game("", "--seconds 1", dir);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("window open: 1280x720"), std::string::npos) << run.output;
    // The exit code alone proves little, since the game also exits with 0 when it has no window;
    // this message must be absent as well.
    EXPECT_EQ(run.output.find("running without one"), std::string::npos) << run.output;
}

// A display that cannot be reached leaves the game running without a window rather than failing.
TEST(WindowRunner, WithoutAReachableDisplayTheGameRunsOnWithoutAWindow) {
    TempDir dir;
    // Starts between 500 and 899 depending on the process id, so that test runs side by side tend
    // to try different numbers, then moves past displays whose socket exists.
    int number = 500 + static_cast<int>(::getpid() % 400);
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
    // Removing the two variables keeps SDL from reaching a Wayland session or a preset video
    // driver instead of the unreachable X display. The prefix ends in a space because run_game
    // adds the binary's path right after it.
    const GameRun run = run_game(
        "/usr/bin/env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:" + std::to_string(number) + " ",
        "--frames 10", dir);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("cannot open the window"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("running without one"), std::string::npos) << run.output;
}

}  // namespace
