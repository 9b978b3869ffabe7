/*
 * Runs a frame from the window's size to the finished picture: it picks a target, draws the scene
 * camera by camera, spends spare first-draw room on warming up materials, stretches a smaller
 * target over the window and paints the UI on top. GPU objects exist only between attach and
 * detach, and without them draw does nothing. The render list and its builder are members reused
 * from camera to camera, so a list is good only until the next build.
 */
#include "engine/render/renderer.h"

#include "engine/render/gl.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/render/camera.h"
#include "engine/render/gpu_resources.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_quality.h"
#include "engine/render/render_settings.h"
#include "engine/render/scene_passes.h"
#include "engine/render/ui_painter.h"
#include "engine/render/window.h"
#include "engine/ui/gui_pass.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"

namespace engine {

Renderer::Renderer(Engine& engine) : engine_(engine) {}

Renderer::~Renderer() {
    detach();
}

// Detaching first releases what belonged to the previous context. If the GPU setup fails, window_
// stays set but gpu_ stays null, which turns draw into a no-op, and the quality module is not
// marked as windowed.
void Renderer::attach(Window* window) {
    detach();
    window_ = window;
    auto gpu = std::make_unique<GpuResources>();
    std::string error;
    if (!gpu->init(error)) {
        log_error("drawing is off: " + error);
        return;
    }
    gpu_ = std::move(gpu);
    ui_ = std::make_unique<UiPainter>();
    RenderQuality& quality = engine_.module<RenderQuality>();
    // glGetString can return null, so the device is then described from an empty name.
    const GLubyte* renderer = glGetString(GL_RENDERER);
    quality.device = describe_device(renderer ? reinterpret_cast<const char*>(renderer) : "");
    quality.windowed = true;
}

void Renderer::detach() {
    // The context is still current here: the window detaches before it goes away.
    ui_.reset();
    gpu_.reset();
    window_ = nullptr;
    // The module is looked up with a null check because the destructor also comes through here.
    if (auto* quality = engine_.find_module<RenderQuality>()) quality->windowed = false;
}

void Renderer::collect_debug_lines(DebugDraw& out) const {
    engine_.visit_objects([&](SceneObject& o) {
        if (!o.active_in_hierarchy()) return true;
        // UI elements live in screen space; a marker at their transform would only clutter the origin.
        if (o.get_component<UIRect>()) return true;
        if (auto* r = o.get_component<MeshRenderer>(); r && r->is_live() && r->mesh) {
            const Bounds b = r->mesh->bounds();
            // Read right to left: scale to the bounds' size, move to their centre, then go to
            // world space. With centre (0,1,0) and size (2,2,2), the corner (0.5,0.5,0.5) becomes
            // (1,2,1) in the object's own space.
            out.box(o.transform().local_to_world() *
                        glm::scale(glm::translate(glm::mat4(1), b.center()), b.size()),
                    Color{1, 1, 0, 1});
        }
        out.axes(o.transform(), 0.5f);
        return true;
    });
    for (const auto& hook : debug_drawers) {
        // Calling an empty std::function throws std::bad_function_call, which would be logged
        // again at each collection.
        if (!hook) continue;
        // A faulty marker hook costs its own lines, not the frame.
        try {
            hook(out);
        } catch (const std::exception& e) {
            log_exception(std::string("debug view marker hook: ") + e.what());
        }
    }
}

void Renderer::draw() {
    if (!window_ || !gpu_) return;
    const Vec2 screen = window_->drawable_size();
    // A minimised window can have no area, and the aspect ratio further on divides by the height.
    if (screen.x < 1 || screen.y < 1) return;
    // Copied once, so the whole frame is drawn with one profile even if the module's changes
    // meanwhile.
    const QualityProfile quality = engine_.module<RenderQuality>().profile();
    gpu_->begin_frame();
    gpu_->set_shadow_size(quality.shadow_size);
    // Set before the builder runs in draw_scene; 0 tells it that there is no shadow map.
    builder_.shadow_map_size = gpu_->shadow_fbo ? gpu_->shadow_size : 0;
    // Below full resolution the scene goes to a smaller target stretched over the window; the UI
    // stays sharp on top. The render scale counts in CSS pixels: a phone's dense screen draws the same
    // scene pixels as one of a pixel per CSS pixel, and only the UI uses its density.
    const Vec2 scene = scene_pixels(screen, quality.render_scale, engine_.module<UiSystem>().pixel_ratio);
    // Target 0 is the window's own framebuffer, so the sizes below follow the target: the scene's
    // when it is nonzero, the screen's otherwise.
    const GLuint target =
        scene == screen ? 0 : gpu_->scene_target(static_cast<int>(scene.x), static_cast<int>(scene.y));
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    draw_scene(target ? scene : screen, target, quality);
    // After the scene, so that what it shows comes first; a triangle of no area changes no pixel.
    if (warm_up(target, quality)) {
        // The warm-up leaves a program bound, the depth test on and perhaps a one-pixel viewport,
        // so the state that draw_scene ended with is put back.
        glUseProgram(0);
        glDisable(GL_DEPTH_TEST);
        const Vec2 size = target ? scene : screen;
        glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    }
    if (target) gpu_->present_scene(static_cast<int>(screen.x), static_cast<int>(screen.y));
    glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
    window_->begin_ui_frame();
    ui_->draw(engine_, screen, window_->ui_font());
    ui_->draw_labels(run_gui_pass(engine_, screen), window_->ui_font());
    if (debug_view) ui_->draw_debug_overlay(engine_, screen);
    window_->end_ui_frame();
    gpu_->sweep();
}

// Goes through the shadow pass, the other pass draws and then the materials, stopping at the first
// that draws or finds no room. What was drawn before is passed over, so the next frame picks up
// where this one stopped.
bool Renderer::warm_up(unsigned target, const QualityProfile& quality) {
    if (!warm_listed_) {
        warm_listed_ = true;
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        // With the error code, a folder that cannot be opened gives an empty range instead of an
        // exception.
        for (const auto& entry : std::filesystem::directory_iterator(assets_dir() / "materials", ec))
            if (entry.path().extension() == ".json") files.push_back(entry.path());
        // Directory order is unspecified; sorting makes the warm-up order repeatable.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            // A broken file is reported where a scene uses it.
            if (auto m = Material::load(f.string())) warm_materials_.push_back(std::move(*m));
        }
    }
    // Packs what changes the compiled code into one number: bit 0 for an offscreen target, the
    // shadow size from bit 1, per-pixel patterns in bit 40. An offscreen target with shadow size
    // 1024 gives 1 + 2048 before the pattern bit.
    const uint64_t now_for = (target ? 1u : 0u) | static_cast<uint64_t>(quality.shadow_size) << 1 |
                             (quality.per_pixel_patterns ? uint64_t{1} << 40 : 0);
    if (now_for != warm_for_) {
        warm_for_ = now_for;
        warm_next_ = 0;
    }
    if (warm_next_ >= warm_materials_.size()) return false;
    if (quality.shadow_size > 0) {
        const WarmResult r = warm_shadow_pass(*gpu_, target);
        if (r != WarmResult::drawn_before) return r == WarmResult::drawn_now;
    }
    for (const PassDraw d : kPassDraws)
        if (const WarmResult r = warm_pass_draw(*gpu_, d, target); r != WarmResult::drawn_before)
            return r == WarmResult::drawn_now;
    while (warm_next_ < warm_materials_.size()) {
        const WarmResult r = warm_level_material(*gpu_, *warm_materials_[warm_next_], quality, target);
        // The index is not advanced, so this material is tried again next frame.
        if (r == WarmResult::no_room) return false;
        ++warm_next_;
        if (r == WarmResult::drawn_now) return true;
    }
    return false;
}

void Renderer::draw_scene(const Vec2& screen, GLuint target, const QualityProfile& quality) {
    glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // Reset before the camera check, so a frame without cameras reports nothing drawn.
    stats_ = {};
    const std::vector<Camera*> cameras = Camera::all_in_depth_order();
    if (cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const RenderSettings* settings = RenderSettings::current(engine_);
    const SceneLights lights = SceneLights::gather(engine_);
    std::vector<LineRenderer*> lines;
    // A line needs two points to have a segment, and line_strips relies on the list not being
    // empty when it closes a loop.
    for (LineRenderer* l : engine_.find_objects_of_type<LineRenderer>())
        if (l->is_live() && l->positions.size() >= 2) lines.push_back(l);
    DebugDraw debug;
    if (debug_view) collect_debug_lines(debug);

    // Less-or-equal lets the sky, drawn at the far depth, pass where the depth buffer still holds
    // its cleared value.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (size_t i = 0; i < cameras.size(); ++i) {
        builder_.build(engine_, *cameras[i], screen.x / screen.y, list_);
        stats_ += list_.stats;
        gpu_->upload_merged(list_);
        // The number goes up per camera, not per frame, because lit programs outlive the pass and
        // compare it to know whether their view and light values are stale.
        CameraPasses passes(*gpu_, list_, settings, lights, ambient, ++frame_number_, target, quality);
        // The order matters: the shadow pass leaves the map that the main pass reads, clear
        // decides whether a sky is due, and main draws that sky.
        const bool shadowed = passes.shadow(screen);
        passes.clear(*cameras[i], i == 0);
        passes.main(shadowed);
        passes.overlay(lines, debug);
    }
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace engine
