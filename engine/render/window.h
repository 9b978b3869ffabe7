#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context and the immediate-mode UI
// context. It feeds input events to the input system and its size to the UI, and presents the
// frames the Renderer draws.
#include <climits>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/result.h"

struct SDL_Window;
union SDL_Event;
struct ImGuiContext;
struct ImFont;

namespace engine {

class Engine;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Robot Forms";
    bool resizable = true;
    // Where the window opens: INT_MIN for centred; on which display; borderless fullscreen there.
    int x = INT_MIN, y = INT_MIN;
    int display = 0;
    bool fullscreen = false;
};

// The engine must outlive its window.
class Window {
  public:
    // Opens the window and hooks the engine's Renderer to it; an error when there is no display or no
    // OpenGL 3.3 core context.
    static Result<std::unique_ptr<Window>> open(Engine& engine, const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The open window (there is at most one), or null.
    static Window* current();

    // Handles the events that arrived since the last call. False once the window was asked to close.
    bool poll_events();
    bool close_requested() const { return close_requested_; }
    // Shows the frame just drawn. Swaps wait for the display's refresh when the app's target frame rate
    // is -1, and not otherwise (the frame loop paces itself then).
    void present();

    // The immediate-mode UI frame the Renderer paints its UI into.
    void begin_ui_frame();
    void end_ui_frame();

    // Size of the drawing surface in pixels.
    Vec2 drawable_size() const;

    // Borderless fullscreen on the window's display, and back to the size and place it had (F11 and
    // Alt+Enter toggle it). The engine's DesktopSettings follow both ways.
    void set_fullscreen(bool on);
    bool fullscreen() const;
    // Minimised windows draw nothing; the frame loop waits for events instead.
    bool minimized() const;
    // The windowed size and place (not the fullscreen ones), in screen coordinates.
    void windowed_geometry(int& x, int& y, int& width, int& height) const;
    // Writes the frame drawn so far (the back buffer, before present()) as a PNG.
    Result<> save_screenshot(const std::string& png_path) const;

    SDL_Window* sdl_window() const { return window_; }
    ImFont* ui_font() const { return ui_font_; }
    const std::string& gl_renderer_name() const { return gl_renderer_; }

  private:
    explicit Window(Engine& engine) : engine_(engine) {}
    // The steps of open(): the SDL window with its GL context and functions, the UI's drawing, and
    // the hooks into the engine (fullscreen, clipboard, renderer, screen size).
    Result<> create(const WindowOptions& options, const char* context_name);
    Result<> start_ui(const char* glsl_version);
    void join(const WindowOptions& options, const std::string& driver);
    void apply_swap_interval();
    void handle(const SDL_Event& e);
    Vec2 to_pixels(float window_x, float window_y) const;
    // Tells the UI the drawable's size and its pixels per window (CSS) pixel.
    void publish_screen();
    void remember_geometry();

    Engine& engine_;
    SDL_Window* window_ = nullptr;
    void* gl_context_ = nullptr;
    ImGuiContext* imgui_ = nullptr;
    ImFont* ui_font_ = nullptr;
    bool imgui_sdl_ = false, imgui_gl_ = false;
    bool close_requested_ = false;
    int swap_interval_ = -2;  // not yet set
    bool ui_frame_open_ = false;
    int windowed_[4] = {0, 0, 0, 0};  // x, y, width, height while not fullscreen
    std::string gl_renderer_;
};

// The open window's back buffer as a PNG; false when no window is open or the file cannot be written.
bool save_screenshot(const std::string& png_path);

}  // namespace engine
