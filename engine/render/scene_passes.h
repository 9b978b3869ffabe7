#pragma once
// The passes of one camera's frame, in the order they run: the sun's shadow map, the clear, the
// main pass (opaque batches, the sky where they left the far depth, transparent batches), and the
// overlay of lines, world bars, particles and debug lines.
#include <vector>

#include "engine/core/math.h"
#include "engine/render/gpu_resources.h"
#include "engine/render/render_quality.h"

namespace engine {

class Camera;
class DebugDraw;
class Engine;
class LineRenderer;
class Material;
class RenderSettings;

// Point and spot lights; the sun (the first directional light) is lit and shadowed on its own, and
// further directional lights add a flat share to the ambient light.
struct SceneLights {
    struct Point {
        int type;
        Vec3 position, direction, color;
        float range, cos_half;
    };
    std::vector<Point> points;
    Vec3 extra_directional{0, 0, 0};
    bool sun = false;

    static SceneLights gather(Engine& engine);
};

// The lit variant of a material: `fog` when the scene has render settings, `lights` with point or spot
// lights live, `sun` with a directional light.
GpuResources::Variant lit_variant(const Material& m, bool shadowed, bool fog, bool lights, bool sun,
                                  const QualityProfile& quality);

// What a driver compiles its own code for: the program (a lit variant's key, or kShadowProgram), the
// blending and depth writes, and the target's kind (0: the window's).
inline constexpr uint64_t kShadowProgram = uint64_t{1} << 20;  // above every lit variant's key
uint64_t draw_combination(uint64_t program, bool transparent, GLuint target);

enum class WarmResult { drawn_before, drawn_now, no_room };
// Draws `m` once, invisibly, as a level draws it (fog, a sun, lights around, shadows when the quality
// has them), into `target`, so that the level's first frames do not wait for the driver's compile:
// drawn_now when it used this frame's room for a first draw.
WarmResult warm_level_material(GpuResources& gpu, const Material& m, const QualityProfile& quality,
                               GLuint target);
// The same for the sun's shadow pass.
WarmResult warm_shadow_pass(GpuResources& gpu, GLuint target);
// The draws of a scene that are not its meshes, each in the state its pass draws it in. A menu has
// none of them, so a level's first frames would compile them all.
enum class PassDraw { sky, lines, bars, soft_particles, glowing_particles };
inline constexpr PassDraw kPassDraws[] = {PassDraw::sky, PassDraw::bars, PassDraw::soft_particles,
                                          PassDraw::glowing_particles, PassDraw::lines};
// Draws one of them once, invisibly: the overlay's as a triangle of no area, the sky (which covers
// the screen) inside an empty scissor box.
WarmResult warm_pass_draw(GpuResources& gpu, PassDraw draw, GLuint target);

class CameraPasses {
  public:
    // `pass_number` is unique to this camera's passes: lit programs set their shared values once per
    // pass. `target` is the framebuffer the scene goes to (0: the window's).
    CameraPasses(GpuResources& gpu, const RenderList& list, const RenderSettings* settings,
                 const SceneLights& lights, const Color& ambient, uint64_t pass_number, GLuint target,
                 const QualityProfile& quality)
        : gpu_(gpu),
          list_(list),
          settings_(settings),
          lights_(lights),
          ambient_(ambient),
          pass_(pass_number),
          target_(target),
          quality_(quality) {}

    // Draws the shadow casters into the shadow map; false when this view receives no shadow.
    bool shadow(const Vec2& screen);
    // The lowest camera clears to its background (or the sky, drawn in the main pass); the ones above
    // draw over it.
    void clear(const Camera& camera, bool lowest);
    void main(bool shadowed);
    void overlay(const std::vector<LineRenderer*>& lines, const DebugDraw& debug);

  private:
    GpuResources::Variant variant_of(const Material& m, bool shadowed) const;
    void share(GpuResources::LitProgram& p);
    void material_values(const GpuResources::LitProgram& p, const Material& m) const;
    void sky();

    GpuResources& gpu_;
    const RenderList& list_;
    const RenderSettings* settings_;
    const SceneLights& lights_;
    Color ambient_;
    uint64_t pass_;
    GLuint target_;
    QualityProfile quality_;
    bool sky_pending_ = false;
    GLuint bound_ = 0;
};

}  // namespace engine
