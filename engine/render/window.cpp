/*
 * Holds an SDL window with its OpenGL context and ImGui state, and ties them to the engine: events
 * go in as input, while size and geometry go out to the UI and the settings. open() runs create(),
 * start_ui() and join() in that order, and the destructor undoes as much as was reached.
 * poll_events() feeds handle() and publishes the screen size; begin_ui_frame() and end_ui_frame()
 * bracket the UI drawing, and present() swaps the buffers afterwards. One window at a time is
 * registered in g_window, where save_screenshot() finds it.
 */
#include "engine/render/window.h"

// Before any other GL header (GLEW must come first).
#include "engine/render/gl.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "engine/core/desktop_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// The window that finished opening, or null. It does not own it: the caller of open() does, and
// the destructor clears this pointer.
Window* g_window = nullptr;

// Key names as Input::get_key() spells them: SDL's names in lower case ("space", "f3", "left shift").
std::string key_name(SDL_Keycode key) {
    // SDL may reuse the buffer behind this name on its next call, so the text is copied before it
    // is changed. The lambda takes unsigned char because tolower() is undefined for negative
    // values.
    std::string n = SDL_GetKeyName(key);
    std::transform(n.begin(), n.end(), n.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return n;
}

// The opened controllers by instance id, which stays the same while a device is connected; its
// device index can shift when others come or go.
std::map<SDL_JoystickID, SDL_GameController*>& controllers() {
    static std::map<SDL_JoystickID, SDL_GameController*> open;
    return open;
}

constexpr const char* kUiFontFile = "DejaVuSans-Bold.ttf";

// Returns the first candidate that can really be opened for reading, or an empty string, on which
// start_ui() falls back to the built-in font.
std::string ui_font_file() {
    for (const char* dir :
         {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/TTF/", "/usr/share/fonts/dejavu/"}) {
        const std::string path = std::string(dir) + kUiFontFile;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fclose(f);
            return path;
        }
    }
    return "";
}

// Words for the error message in open(). A variable that is set but empty counts as unset, and
// DISPLAY is named before WAYLAND_DISPLAY.
std::string display_name() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    if (x && *x) return std::string("DISPLAY=") + x;
    if (wl && *wl) return std::string("WAYLAND_DISPLAY=") + wl;
    return "no DISPLAY set";
}

// What the build draws with, asked of SDL before the window is made.
struct GlTarget {
    const char* context_name;
    const char* ui_glsl;  // the UI backend's shader version line
};

// SDL chooses the window's pixel format from these attributes, so they must be set before
// SDL_CreateWindow(). The shader version line returned has to fit the context requested beside it.
GlTarget request_gl_context() {
#if defined(__EMSCRIPTEN__)
    // WebGL 2.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    const GlTarget target{"a WebGL 2 context", "#version 300 es"};
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    const GlTarget target{"an OpenGL 3.3 core context", "#version 330 core"};
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    return target;
}

}  // namespace

Window* Window::current() {
    return g_window;
}

Result<std::unique_ptr<Window>> Window::open(Engine& engine, const WindowOptions& options) {
    if (g_window) return Error("a window is already open");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
        return Error(std::string("cannot start the video system: ") + SDL_GetError());
    // Made after SDL has started, because from here on the destructor balances SDL_InitSubSystem()
    // on every return, the failed ones included.
    std::unique_ptr<Window> w(new Window(engine));
    // When the display cannot be reached SDL falls back to drawing off screen: nobody would see
    // that window or be able to close it, so it counts as no window unless asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // A driver named in SDL_VIDEODRIVER was asked for, so drawing off screen is accepted then.
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER"))
        return Error("cannot reach the display (" + display_name() + ")");
    const GlTarget target = request_gl_context();
    Result<> ready = w->create(options, target.context_name);
    if (ready) ready = w->start_ui(target.ui_glsl);
    if (!ready) return ready.error();  // the destructor undoes what was made
    // The engine's hooks are set last, so a window that failed half way never gets registered and
    // its destructor leaves the engine alone.
    w->join(options, driver);
    return w;
}

Result<> Window::create(const WindowOptions& options, const char* context_name) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    // An index outside the connected displays falls back to the first: with two displays, 0 and 1
    // are kept and 2 becomes 0.
    const int display =
        options.display >= 0 && options.display < SDL_GetNumVideoDisplays() ? options.display : 0;
    // INT_MIN stands for no chosen position and centres the window. Ordinary negative values must
    // pass through, as a display left of or above the main one has them.
    const int x =
        options.x == INT_MIN ? static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)) : options.x;
    const int y =
        options.y == INT_MIN ? static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)) : options.y;
    window_ = SDL_CreateWindow(options.title.c_str(), x, y, options.width, options.height, flags);
    if (!window_) return Error(std::string("cannot create the window: ") + SDL_GetError());
    gl_context_ = SDL_GL_CreateContext(window_);
    if (!gl_context_) return Error(std::string("cannot create ") + context_name + ": " + SDL_GetError());
    // glewInit() looks up functions through the current context, so this has to come first.
    SDL_GL_MakeCurrent(window_, gl_context_);
#if !defined(__EMSCRIPTEN__)
    // Makes GLEW load entry points that the driver does not list in the old extension string,
    // which a core context no longer offers.
    glewExperimental = GL_TRUE;
    const GLenum glew = glewInit();
    // GLEW can complain about the missing GLX display on EGL-only setups although the core
    // entry points loaded; what matters is whether the 3.3 functions are there.
    if (glew != GLEW_OK && !glCreateShader)
        return Error(std::string("cannot load the OpenGL functions: ") +
                     reinterpret_cast<const char*>(glewGetErrorString(glew)));
#endif
    // glewInit() can leave an error behind on a core context. Clearing the queue keeps a later
    // glGetError() test, such as the one in save_screenshot(), from blaming its own calls for it.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Without a name the string stays empty, and join() logs an unknown renderer.
    if (const GLubyte* name = glGetString(GL_RENDERER)) gl_renderer_ = reinterpret_cast<const char*>(name);
    return {};
}

// Needs the window and the context from create(). Each part that starts is recorded in a member,
// so the destructor can shut down a UI that came up halfway.
Result<> Window::start_ui(const char* glsl_version) {
    IMGUI_CHECKVERSION();
    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no layout file next to wherever the game was started
    io.LogFilename = nullptr;
    // DejaVu Sans Bold from the system's fonts (fonts-dejavu-core): a small bake for small texts and
    // a large one that big sizes scale down from. Without the file the built-in pixel font stands in.
    const std::string face = ui_font_file();
    ImFontConfig small;
    small.OversampleH = 2;
    ImFontConfig big;
    big.OversampleH = 2;
    // The order of the two bakes matters: the small one becomes Fonts[0], which
    // UiPainter::draw_text() picks for sizes under 20, and the large one is kept as ui_font_.
    if (!face.empty() && io.Fonts->AddFontFromFileTTF(face.c_str(), 18.0f, &small)) {
        ui_font_ = io.Fonts->AddFontFromFileTTF(face.c_str(), 48.0f, &big);
    } else {
        log_warning("the UI font " + std::string(kUiFontFile) + " is not installed; using the built-in one");
        io.Fonts->AddFontDefault();
        // The built-in font is baked at 13 pixels unless a size is given; the larger bake loses
        // less when big texts scale it.
        big.SizePixels = 32;
        ui_font_ = io.Fonts->AddFontDefault(&big);
    }
    imgui_sdl_ = ImGui_ImplSDL2_InitForOpenGL(window_, gl_context_);
    imgui_gl_ = ImGui_ImplOpenGL3_Init(glsl_version);
    if (!imgui_sdl_ || !imgui_gl_) return Error("cannot start the UI drawing");
    return {};
}

// Connects a finished window to the engine. The callbacks set here capture or serve this window,
// so the destructor has to clear them before it goes.
void Window::join(const WindowOptions& options, const std::string& driver) {
    g_window = this;
    engine_.module<DesktopSettings>().apply_fullscreen = [this](bool on) { set_fullscreen(on); };
    // Taken before any switch to fullscreen, so that leaving it later has a windowed rect to
    // return to.
    remember_geometry();
    if (options.fullscreen) set_fullscreen(true);
    apply_swap_interval();
    engine_.app().set_clipboard = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
    engine_.module<Renderer>().attach(this);
    // After the fullscreen switch, which may have changed the drawable size.
    publish_screen();
    int at_x = 0, at_y = 0;
    SDL_GetWindowPosition(window_, &at_x, &at_y);
    log_message("window open: " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                " at " + std::to_string(at_x) + "," + std::to_string(at_y) +
                (options.fullscreen ? " fullscreen" : "") + ", " +
                (gl_renderer_.empty() ? std::string("unknown renderer") : gl_renderer_) + " on " + driver);
}

Window::~Window() {
    // Just a joined window has hooks to take back. The Renderer is detached while the GL context
    // still exists, and the modules are looked up with find_module() so that an absent one is
    // skipped.
    if (g_window == this) {
        if (auto* r = engine_.find_module<Renderer>()) r->detach();
        engine_.app().set_clipboard = nullptr;
        if (auto* s = engine_.find_module<DesktopSettings>()) s->apply_fullscreen = nullptr;
        // No focus event can arrive without a window, so an engine that runs on must not stay
        // marked as unfocused.
        engine_.app().focused = true;
        g_window = nullptr;
    }
    // The calls below work on ImGui's current context. They go in reverse order of creation: the
    // backends before the ImGui context they keep their data in, and the GL backend before the GL
    // context that owns its objects.
    if (imgui_) ImGui::SetCurrentContext(imgui_);
    if (ui_frame_open_) ImGui::EndFrame();
    if (imgui_gl_) ImGui_ImplOpenGL3_Shutdown();
    if (imgui_sdl_) ImGui_ImplSDL2_Shutdown();
    if (imgui_) ImGui::DestroyContext(imgui_);
    // Controllers must be closed while SDL's controller subsystem is still running.
    for (auto& [_, c] : controllers()) SDL_GameControllerClose(c);
    controllers().clear();
    if (gl_context_) SDL_GL_DeleteContext(gl_context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

// Tells the UI the drawable size and its ratio to the window's own units. A drawable 1600 wide in
// a window 800 wide gives a ratio of 2; a zero width on either side gives 1.
void Window::publish_screen() {
    UiSystem& ui = engine_.module<UiSystem>();
    ui.screen_size = drawable_size();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // CSS pixels on a page, window pixels on the desktop.
    ui.pixel_ratio = ww > 0 && ui.screen_size.x > 0 ? ui.screen_size.x / static_cast<float>(ww) : 1.0f;
}

Vec2 Window::drawable_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// SDL's desktop fullscreen flag holds the plain fullscreen bit plus another, so the whole mask is
// compared; a test for non-zero would also accept exclusive fullscreen.
bool Window::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

bool Window::minimized() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

void Window::set_fullscreen(bool on) {
    if (on == fullscreen()) return;
    // The last moment at which the windowed rect can still be read.
    if (on) remember_geometry();
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log_warning(std::string("cannot switch fullscreen ") + (on ? "on" : "off") + ": " + SDL_GetError());
        return;
    }
    // Puts back the remembered rect, unless its width is zero. The size goes first, so the
    // position is applied to a window that already has its final extent.
    if (!on && windowed_[2] > 0) {
        SDL_SetWindowSize(window_, windowed_[2], windowed_[3]);
        SDL_SetWindowPosition(window_, windowed_[0], windowed_[1]);
    }
    // Reached after SDL accepted the switch, so a refused one leaves the setting as it was.
    engine_.module<DesktopSettings>().values.fullscreen = on;
    publish_screen();
}

// Records the windowed rect here and in the settings. Fullscreen and minimized states are skipped,
// because their geometry would overwrite the one to come back to.
void Window::remember_geometry() {
    if (fullscreen() || minimized()) return;
    SDL_GetWindowPosition(window_, &windowed_[0], &windowed_[1]);
    SDL_GetWindowSize(window_, &windowed_[2], &windowed_[3]);
    DesktopValues& v = engine_.module<DesktopSettings>().values;
    v.x = windowed_[0];
    v.y = windowed_[1];
    v.width = windowed_[2];
    v.height = windowed_[3];
    const int display = SDL_GetWindowDisplayIndex(window_);
    // SDL answers with a negative index on failure; the display recorded before is kept then.
    if (display >= 0) v.display = display;
}

// Gives the last remembered windowed rect, also while the window is fullscreen or minimized.
void Window::windowed_geometry(int& x, int& y, int& width, int& height) const {
    x = windowed_[0];
    y = windowed_[1];
    width = windowed_[2];
    height = windowed_[3];
}

// Scales window units to drawable pixels and flips y. In an 800 by 600 window with a 1600 by 1200
// drawable, (100, 50) becomes (200, 1100).
Vec2 Window::to_pixels(float x, float y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Vec2 d = drawable_size();
    const float sx = ww > 0 ? d.x / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? d.y / static_cast<float>(wh) : 1.0f;
    // Pointer positions count from the bottom-left corner.
    return {x * sx, d.y - y * sy};
}

void Window::apply_swap_interval() {
    const bool vsync = engine_.module<DesktopSettings>().values.vsync;
    // Waiting for the display and a set target frame rate exclude each other: vsync with a target
    // of 60 gives interval 0, and with a negative target it gives 1.
    const int wanted = vsync && engine_.app().target_frame_rate() < 0 ? 1 : 0;
    if (wanted == swap_interval_) return;
    swap_interval_ = wanted;
    // If the driver refuses to wait, swapping without waiting is set instead. swap_interval_ still
    // holds the wanted value, so the refused request is not repeated on the next frame.
    if (SDL_GL_SetSwapInterval(wanted) != 0 && wanted == 1) SDL_GL_SetSwapInterval(0);
}

bool Window::poll_events() {
    // The ImGui event backend called from handle() works on the current context.
    ImGui::SetCurrentContext(imgui_);
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    // Pointer hit-testing in the coming input phase needs the screen the UI is laid out on.
    publish_screen();
    // False once closing was asked for. The whole queue is worked off first, so input that came
    // along with the request is still delivered.
    return !close_requested_;
}

void Window::handle(const SDL_Event& e) {
    // ImGui sees each event first, including those the game does not get.
    ImGui_ImplSDL2_ProcessEvent(&e);
    InputSystem& input = engine_.module<InputSystem>();
    switch (e.type) {
        case SDL_QUIT:
            close_requested_ = true;
            break;
        case SDL_WINDOWEVENT:
            // Events of another window must not close this one or change its focus.
            if (e.window.windowID != SDL_GetWindowID(window_)) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    close_requested_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    engine_.app().focused = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    engine_.app().focused = true;
                    break;
                case SDL_WINDOWEVENT_MOVED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // The UI lays out and hit-tests on the new size from this very frame.
                    publish_screen();
                    remember_geometry();
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Held keys make SDL repeat the press; dropping the repeats gives the game one press
            // per stroke and keeps F3, F5 and F11 from firing again and again.
            if (e.key.repeat) break;
            // Unlike the fullscreen keys, F3 and F5 go on to the game as well.
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3) {
                Renderer& r = engine_.module<Renderer>();
                r.debug_view = !r.debug_view;
            }
            if (e.type == SDL_KEYDOWN &&
                (e.key.keysym.sym == SDLK_F11 ||
                 ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                  (e.key.keysym.mod & KMOD_ALT)))) {
                // Goes through the settings module, whose apply_fullscreen callback leads back to
                // set_fullscreen(). Just the press is held back here; the release still reaches
                // key_event().
                engine_.module<DesktopSettings>().toggle_fullscreen();
                break;  // a window-level key: the game does not see it
            }
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F5) {
                // Between frames, so nothing of the old scene is mid-update.
                const std::string error = reload_scene_keeping_cameras(engine_);
                if (error.empty())
                    log_message("reloaded " + engine_.active_scene().file.string());
                else
                    log_error("reload: " + error);
            }
            input.key_event(key_name(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            // Touches arrive as finger events below; SDL's mouse copies of them are skipped.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            input.pointer_moved(to_pixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            // The position goes in before the button, so the click counts where it happened even
            // if no motion event came first.
            input.pointer_moved(to_pixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            input.mouse_button(e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Finger positions are fractions of the window from its top-left corner.
            const Vec2 d = drawable_size();
            // The vertical fraction is turned around to count from the bottom: 0.25 on a drawable
            // 1200 high gives 900. Lifting the finger sends its last position with false.
            input.touch(static_cast<int>(e.tfinger.fingerId), {e.tfinger.x * d.x, (1.0f - e.tfinger.y) * d.y},
                        e.type != SDL_FINGERUP);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // Here which is a device index, while in the removal event it is an instance id. The
            // map is keyed by the latter, so the id is asked of the opened controller.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                controllers()[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = controllers().find(e.cdevice.which); it != controllers().end()) {
                SDL_GameControllerClose(it->second);
                controllers().erase(it);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            // SDL's axes run from -32768 to 32767, so the lowest value lands a hair below -1.
            input.controller_axis(e.caxis.axis, static_cast<float>(e.caxis.value) / 32767.0f);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            input.controller_button(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default:
            break;
    }
}

// A second call within a frame does nothing. The backends write size, time and mouse into ImGui's
// IO, which is then corrected, and NewFrame() reads it last; a correction after that would miss
// this frame.
void Window::begin_ui_frame() {
    if (ui_frame_open_) return;
    ImGui::SetCurrentContext(imgui_);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Two frames within one tick of the clock (the browser's clock is coarse) give a time step of
    // zero, which ImGui stops the program on: the page aborted mid-game.
    if (!(io.DeltaTime > 0.0f)) io.DeltaTime = 1e-4f;
    // The UI lays out in drawable pixels, so ImGui's screen is the drawable at a scale of one; on a
    // high-density screen its own scale would draw everything that many times too big.
    const Vec2 d = drawable_size();
    // Kept before it is overwritten with 1, because the mouse position below still needs the
    // backend's factor.
    const ImVec2 scale = io.DisplayFramebufferScale;
    io.DisplaySize = ImVec2(d.x, d.y);
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui marks an absent mouse with -FLT_MAX, which scaling could turn into infinity. A real
    // position is brought to drawable pixels: 100 becomes 200 at a scale of 2.
    if (io.MousePos.x > -FLT_MAX && io.MousePos.y > -FLT_MAX)
        io.MousePos = ImVec2(io.MousePos.x * scale.x, io.MousePos.y * scale.y);
    ImGui::NewFrame();
    ui_frame_open_ = true;
}

void Window::end_ui_frame() {
    if (!ui_frame_open_) return;
    ui_frame_open_ = false;
    // Render() also ends the ImGui frame, so no EndFrame() is needed on this path. Without an open
    // frame the method returns before it, which makes a spare call harmless.
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Window::present() {
    // Checked on each frame, so a changed vsync setting or target frame rate takes effect with the
    // next swap.
    apply_swap_interval();
    SDL_GL_SwapWindow(window_);
}

// Reads the back buffer, so it must run after drawing and before present(): once the buffers are
// swapped, the back buffer's contents are undefined.
Result<> Window::save_screenshot(const std::string& png_path) const {
    const Vec2 size = drawable_size();
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    if (w <= 0 || h <= 0) return Error("the window has no drawing surface");
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glFinish();
    glReadBuffer(GL_BACK);
    // Has OpenGL write the rows without padding, matching the buffer of width * height * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // This also reports an error still pending from an earlier GL call.
    if (glGetError() != GL_NO_ERROR) return Error("cannot read the frame back");
    // OpenGL's rows start at the bottom, the file's at the top; the window has no use for alpha.
    std::vector<unsigned char> flipped(pixels.size());
    // Bytes per row. In an image three rows high, row 0 is copied to 2, row 1 stays and row 2 goes
    // to 0.
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels.begin() + static_cast<long>(row) * y, row,
                    flipped.begin() + static_cast<long>(row) * (h - 1 - y));
    // Alpha is the fourth byte of each pixel, at 3, 7, 11 and so on. Blending leaves varied values
    // there, which would make the picture partly see-through.
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    if (!stbi_write_png(png_path.c_str(), w, h, 4, flipped.data(), static_cast<int>(row)))
        return Error("cannot write " + png_path);
    return {};
}

// The same for the current window, for callers without a Window at hand: errors go to the log and
// the result is a plain yes or no.
bool save_screenshot(const std::string& png_path) {
    Window* w = Window::current();
    if (!w) {
        log_error("no window is open to take a screenshot of");
        return false;
    }
    if (const Result<> saved = w->save_screenshot(png_path); !saved) {
        log_error("screenshot failed: " + saved.message());
        return false;
    }
    return true;
}

}  // namespace engine
