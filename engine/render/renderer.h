#pragma once
// Draws the frame in a window: every live mesh renderer inside each active camera's view (in depth
// order), instanced by mesh and material, lit by the live lights with the sun's shadow, under the
// scene's sky and fog; then lines, world bars and particles, the UI canvases and the immediate-mode
// labels on top.
// Without a window (headless, or before one opens) it draws nothing.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/module.h"
#include "engine/render/debug_draw.h"
#include "engine/render/render_list.h"

namespace engine {

class Engine;
class Window;
class UiPainter;
class GpuResources;
struct QualityProfile;

class Material;

class Renderer : public EngineModule {
  public:
    explicit Renderer(Engine& engine);
    ~Renderer() override;

    void draw() override;

    // The debug view (F3 in the window): object axes, mesh bounds and whatever the hooks add.
    bool debug_view = false;
    std::vector<std::function<void(DebugDraw&)>> debug_drawers;
    // Light every lit surface gets regardless of the scene's lights.
    Color ambient{0.3f, 0.3f, 0.35f, 1};

    // What the last drawn frame submitted, summed over its cameras.
    const RenderStats& stats() const { return stats_; }

    // The debug view's lines for the running scene: the built-in markers, then the hooks'.
    void collect_debug_lines(DebugDraw& out) const;

    // The window calls these when its drawing context comes and goes.
    void attach(Window* window);
    void detach();
    Window* window() const { return window_; }
    Engine& engine() const { return engine_; }

  private:
    void draw_scene(const Vec2& screen, unsigned target, const QualityProfile& quality);
    // The materials the levels are made of (assets/materials), each drawn once and invisibly as a
    // level draws it, in the room for first draws that frames leave, one a frame from the window's
    // first frames (the opening screens) on, so that a level's start finds the driver's code for
    // them compiled. Started again when the quality changes. True when it drew.
    bool warm_up(unsigned target, const QualityProfile& quality);
    Engine& engine_;
    Window* window_ = nullptr;
    std::unique_ptr<GpuResources> gpu_;
    std::unique_ptr<UiPainter> ui_;
    RenderListBuilder builder_;
    RenderList list_;
    RenderStats stats_;
    uint64_t frame_number_ = 0;  // counts camera passes, so programs know when their shared values are stale
    std::vector<std::shared_ptr<Material>> warm_materials_;
    bool warm_listed_ = false;
    size_t warm_next_ = 0;
    uint64_t warm_for_ = 0;  // the target and quality the warm-up draws for
};

}  // namespace engine
