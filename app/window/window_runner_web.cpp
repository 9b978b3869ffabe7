// The browser's frame loop: the browser calls us once per displayed frame (headless runs: as often as
// it can), so the run's state lives in the session, not on a stack that would have to wait. The run's
// end exits the program with the session's status, which the page prints.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <SDL.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

#include "app/driver/script.h"
#include "app/driver/session.h"
#include "app/driver/window_runner.h"
#include "combat/weapon/GunFire.h"
#include "engine/audio/audio_system.h"
#include "engine/core/desktop_settings.h"
#include "engine/core/engine.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/render/window.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"

namespace robot_game {

namespace {

// A stall (a hidden tab, a debugger) counts as at most this long.
constexpr double kMaxFrameSeconds = 0.25;
constexpr double kFallbackFrameSeconds = 1.0 / 60.0;
// A headless run plays frames for this long per callback, then lets the page breathe.
constexpr double kHeadlessSliceMs = 50;
// Changed settings (a volume slider held down, a window resized) are written at most this often.
constexpr double kSettingsSaveMs = 1000;

struct BrowserRun {
    std::unique_ptr<GameSession> session;
    std::unique_ptr<engine::Window> window;
    double last_ms = 0;
    int frames = 0;
    std::string scene;
    engine::DesktopValues saved_settings;
    double settings_due_ms = 0;
};

// The page hears of each frame shown, with the milliseconds the frame's own work took, and of each
// scene the game enters (its tests wait for them; the figures read the work).
EM_JS(void, note_frame, (int frame, double work_ms), {
    if (Module["onGameFrame"]) Module["onGameFrame"](frame, work_ms);
});
EM_JS(void, note_scene, (const char* name), {
    if (Module["onGameScene"]) Module["onGameScene"](UTF8ToString(name));
});

// The run in progress, for the page's questions.
BrowserRun* g_run = nullptr;

EM_JS(void, answer_rect, (float x, float y, float w, float h), { Module["uiRect"] = [ x, y, w, h ]; });

// The safe area's insets in CSS pixels (left, right, top, bottom): Module.safeAreaOverride when a test
// sets one ({left, right, top, bottom}), else the page's env(safe-area-inset-*), read through a hidden
// element padded by them.
EM_JS(void, read_safe_area, (float* out), {
    var o = Module["safeAreaOverride"];
    var v;
    if (o) {
        v = [ o.left || 0, o.right || 0, o.top || 0, o.bottom || 0 ];
    } else {
        var p = Module["safeAreaProbe"];
        if (!p) {
            p = document.createElement("div");
            p.style.cssText = "position:fixed;left:0;top:0;visibility:hidden;pointer-events:none;" +
                              "padding:env(safe-area-inset-top) env(safe-area-inset-right) " +
                              "env(safe-area-inset-bottom) env(safe-area-inset-left)";
            document.body.appendChild(p);
            Module["safeAreaProbe"] = p;
        }
        var s = getComputedStyle(p);
        v = [
            parseFloat(s.paddingLeft) || 0, parseFloat(s.paddingRight) || 0, parseFloat(s.paddingTop) || 0,
            parseFloat(s.paddingBottom) || 0
        ];
    }
    for (var i = 0; i < 4; ++i) HEAPF32[(out >> 2) + i] = v[i];
});

// A phone's page: a coarse pointer (a finger), or touch points with a phone's user agent; a test may
// say so itself (Module.phoneOverride). A desktop browser's window is never a phone, however tall.
EM_JS(int, page_is_phone, (), {
    if ("phoneOverride" in Module) return Module["phoneOverride"] ? 1 : 0;
    var coarse = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
    var agent = navigator.userAgent;
    var mobile = agent.indexOf("Mobi") >= 0 || agent.indexOf("Android") >= 0;
    return coarse || (navigator.maxTouchPoints > 0 && mobile) ? 1 : 0;
});

EM_JS(void, answer_dump, (const char* text), { Module["uiDump"] = JSON.parse(UTF8ToString(text)); });

// The page's safe area, and whether a phone is held upright (the game waits under the turn screen).
void follow_page(engine::Engine& engine) {
    float v[4] = {0, 0, 0, 0};
    read_safe_area(v);
    engine::UiSystem& ui = engine.module<engine::UiSystem>();
    ui.safe_area = {v[0], v[1], v[2], v[3]};
    ui.set_upright(ui.screen_size.y > ui.screen_size.x && page_is_phone());
}

[[noreturn]] void end_run(BrowserRun* run) {
    g_run = nullptr;
    emscripten_cancel_main_loop();
    if (run->window) run->session->engine().module<engine::DesktopSettings>().save();
    run->window.reset();
    const int status = run->session->finish();
    delete run;
    std::cout.flush();
    std::cerr.flush();
    emscripten_force_exit(status);
    __builtin_unreachable();
}

void headless_frames(void* arg) {
    auto* run = static_cast<BrowserRun*>(arg);
    const double start = emscripten_get_now();
    do {
        if (!run->session->frame()) end_run(run);
    } while (emscripten_get_now() - start < kHeadlessSliceMs);
}

// The page is never closed the way a window is, and may be gone at any moment: settings are written
// soon after they change, and at once when the page is hidden.
void save_settings(BrowserRun& run, bool now) {
    auto& settings = run.session->engine().module<engine::DesktopSettings>();
    if (settings.values == run.saved_settings) return;
    const double ms = emscripten_get_now();
    if (!now && ms < run.settings_due_ms) return;
    run.settings_due_ms = ms + kSettingsSaveMs;
    if (settings.save()) run.saved_settings = settings.values;
}

void window_frame(void* arg) {
    auto* run = static_cast<BrowserRun*>(arg);
    const double now = emscripten_get_now();
    const double dt = run->frames == 0 ? kFallbackFrameSeconds
                                       : std::clamp((now - run->last_ms) / 1000.0, 0.0, kMaxFrameSeconds);
    run->last_ms = now;
    if (!run->session->keep_going() || !run->window->poll_events()) end_run(run);
    follow_page(run->session->engine());
    const bool more = run->session->frame(dt);
    run->window->present();
    if (const std::string& scene = run->session->engine().active_scene().name; scene != run->scene) {
        run->scene = scene;
        note_scene(scene.c_str());
    }
    note_frame(++run->frames, emscripten_get_now() - now);
    if (!more) end_run(run);
    save_settings(*run, false);
}

// The canvas fills the page: the window is the size the page gives it, in CSS pixels.
engine::WindowOptions page_window() {
    double width = 0, height = 0;
    emscripten_get_element_css_size("#canvas", &width, &height);
    engine::WindowOptions o;
    o.width = std::max(320, static_cast<int>(width));
    o.height = std::max(240, static_cast<int>(height));
    o.resizable = true;
    return o;
}

// A phone or tablet, whose main pointer is a finger: touch is the input in use from the start, so no
// key hint shows before the first touch.
EM_JS(int, coarse_pointer, (),
      { return window.matchMedia && window.matchMedia("(pointer: coarse)").matches ? 1 : 0; });

// The benchmark's "before": loads in the frame that asks, as the desktop does (bench/web/figures.js).
EM_JS(int, one_frame_loads, (), { return window.robotGameOneFrameLoads ? 1 : 0; });

void run_in_browser(std::unique_ptr<GameSession> session) {
    auto* run = new BrowserRun{};
    run->session = std::move(session);
    g_run = run;
    if (run->session->headless()) {
        // Not paced by the display: the next slice as soon as the page has handled its events.
        emscripten_set_main_loop_arg(&headless_frames, run, 0, 0);
        emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
        return;
    }
    engine::Result<std::unique_ptr<engine::Window>> opened =
        engine::Window::open(run->session->engine(), page_window());
    if (!opened) {
        engine::log_error("cannot open the window (" + opened.message() + "); running without one");
        emscripten_set_main_loop_arg(&headless_frames, run, 0, 0);
        return;
    }
    run->window = std::move(*opened);
    run->saved_settings = run->session->engine().module<engine::DesktopSettings>().values;
    if (coarse_pointer()) run->session->engine().module<engine::InputSystem>().state().assume_touch();
    // A level's load must not hold one frame's callback: the page would freeze for its whole length.
    run->session->engine().set_staged_loads(!one_frame_loads());
    emscripten_set_main_loop_arg(&window_frame, run, 0, 0);
}

}  // namespace

// Where an object of the UI is on the page, in CSS pixels from its top-left corner, as Module.uiRect
// (null when there is no such object with a rect): the page's tests tap buttons where a player would,
// wherever the layout puts them.
extern "C" EMSCRIPTEN_KEEPALIVE void robot_game_ui_rect(const char* path) {
    EM_ASM({ Module["uiRect"] = null; });
    if (!g_run || !g_run->window || !path) return;
    engine::Engine& engine = g_run->session->engine();
    engine::SceneObject* o = engine.find(path);
    auto* rect = o ? o->get_component<engine::UIRect>() : nullptr;
    if (!rect) return;
    const engine::UiScreen ui = engine.module<engine::UiSystem>().screen();
    const engine::Vec2 screen = ui.size;
    const engine::UIRect::ScreenRect r = rect->screen_rect(ui);
    int css_width = 0, css_height = 0;
    SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &css_width, &css_height);
    const float scale = screen.x > 0 ? static_cast<float>(css_width) / screen.x : 1.0f;
    answer_rect(r.x * scale, (screen.y - r.y - r.h) * scale, r.w * scale, r.h * scale);
}

// The UI dump (every visible element's rect in CSS pixels) as Module.uiDump, for the page's layout tests.
extern "C" EMSCRIPTEN_KEEPALIVE void robot_game_ui_dump() {
    EM_ASM({ Module["uiDump"] = null; });
    if (!g_run) return;
    answer_dump(g_run->session->engine().module<engine::UiSystem>().dump().dump().c_str());
}

// The page was hidden (another app, another tab, the phone locked) or shown again (web/site/
// launch.js). A hidden page gets no frames, so the game hears of it here and plays one frame now: a
// level in play pauses with its pause panel as on the desktop when the window loses the focus, and
// the saves and settings are written. Coming back resumes nothing; the player does.
extern "C" EMSCRIPTEN_KEEPALIVE void robot_game_page_hidden(int hidden) {
    if (!g_run || !g_run->window) return;
    g_run->session->engine().app().focused = hidden == 0;
    if (hidden == 0) return;
    // The run's end, if this frame brings it, is left to the next displayed frame.
    g_run->session->frame(kFallbackFrameSeconds);
    save_settings(*g_run, true);
}

// The page is about to let its audio be heard (the player's first touch, or the page shown again):
// what was started meanwhile and plays once would only sound late.
extern "C" EMSCRIPTEN_KEEPALIVE void robot_game_audio_starting() {
    if (!g_run) return;
    if (auto* audio = g_run->session->engine().find_module<engine::AudioSystem>())
        if (engine::AudioMixer* mixer = audio->mixer()) mixer->drop_unheard_sounds();
}

EM_JS(void, answer_text, (const char* text), { Module["uiText"] = text ? UTF8ToString(text) : null; });
EM_JS(void, answer_play, (double frame, float h, float v, int firing, int missile, int touch), {
    Module["playState"] = {
        frame : frame,
        horizontal : h,
        vertical : v,
        firing : !!firing,
        missile : !!missile,
        touch : !!touch
    };
});

// What a Text object of the UI says, as Module.uiText (null when there is no such object): the page's
// tests read a button's key hint.
extern "C" EMSCRIPTEN_KEEPALIVE void robot_game_ui_text(const char* path) {
    engine::SceneObject* o = g_run && path ? g_run->session->engine().find(path) : nullptr;
    auto* text = o ? o->get_component<engine::Text>() : nullptr;
    answer_text(text ? text->text.c_str() : nullptr);
}

// What the player's input does in the frame now, as Module.playState: the engine's frame, the movement
// axes, whether a gun of a form on screen is firing, whether a missile volley is under way, and whether
// touch is the input in use.
extern "C" EMSCRIPTEN_KEEPALIVE void robot_game_play_state() {
    if (!g_run) return;
    engine::Engine& engine = g_run->session->engine();
    const engine::InputState& in = engine.module<engine::InputSystem>().state();
    bool firing = false, missile = false;
    for (const GunFire* gun : engine.find_objects_of_type<GunFire>()) {
        firing = firing || gun->isFiring;
        missile = missile || gun->isMesileFire;
    }
    answer_play(static_cast<double>(engine.clock().frame), in.axis("Horizontal"), in.axis("Vertical"),
                firing ? 1 : 0, missile ? 1 : 0, in.touch_in_use() ? 1 : 0);
}

// One script step, run now ({"call": ...}, {"click": path}, {"touch": ...}): the page's tests bring
// the game to a state (a completed level) without playing it there. Only the page's own code can call
// it; an address cannot. 1 when the step ran, 0 (and the reason on the console) otherwise.
extern "C" EMSCRIPTEN_KEEPALIVE int robot_game_run_step(const char* text) {
    if (!g_run || !text) return 0;
    engine::Result<nlohmann::json> step = engine::parse_json(text);
    if (!step || !step->is_object()) {
        std::cerr << "robot-game: a step is a JSON object" << std::endl;
        return 0;
    }
    (*step)["at"] = 0;
    Script script;
    if (const engine::Result<> parsed =
            script.parse(nlohmann::json{{"steps", nlohmann::json::array({*step})}});
        !parsed) {
        std::cerr << "robot-game: " << parsed.message() << std::endl;
        return 0;
    }
    const std::string failure = script.run_due(g_run->session->engine(), std::cout);
    if (!failure.empty()) std::cerr << "robot-game: " << failure << std::endl;
    return failure.empty() ? 1 : 0;
}

void install_window_runner() {
    browser_frame_loop() = &run_in_browser;
}

bool display_available() {
    return true;  // the page's canvas
}

}  // namespace robot_game
