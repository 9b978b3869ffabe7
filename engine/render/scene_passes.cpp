/*
 * Draws one camera's view from a prepared render list, and warms up the same programs ahead of
 * time with draws that change no pixel. SceneLights is gathered once and shared by the cameras,
 * while a CameraPasses object serves a single camera and carries the bound program and the pending
 * sky from one pass to the next. First draws are rationed through may_draw, keyed by
 * draw_combination, so a batch can be left out of a frame until there is room for it. The passes
 * change global GL state and rely on one another to restore blending, depth writes and the
 * framebuffer.
 */
#include "engine/render/scene_passes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/debug_draw.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"

namespace engine {

SceneLights SceneLights::gather(Engine& engine) {
    SceneLights out;
    for (Light* l : engine.find_objects_of_type<Light>()) {
        if (!l->is_live()) continue;
        const float k = l->intensity;
        const Vec3 color{l->color.r * k, l->color.g * k, l->color.b * k};
        if (l->type == LightType::directional) {
            if (!out.sun) {
                // Only the presence of the sun is noted here; its colour and direction come from
                // the render list.
                out.sun = true;
                continue;
            }
            // Later directional lights add a flat share; few scenes have more than one.
            out.extra_directional += color * 0.5f;
            continue;
        }
        // Lights past the limit are dropped in the order found, which keeps the index into a
        // program's light slots in range. The loop goes on because directional lights may still
        // follow.
        if (out.points.size() >= kMaxLights) continue;
        // The spot angle is the full cone, so its half is what gets compared: 90 degrees gives cos
        // 45, about 0.707. Clamping at 179 keeps the half angle under 90 and the cosine above
        // zero.
        out.points.push_back({static_cast<int>(l->type), l->transform().position(), l->transform().forward(),
                              color, l->range,
                              std::cos(glm::radians(std::clamp(l->spot_angle, 0.0f, 179.0f) * 0.5f))});
    }
    return out;
}

bool CameraPasses::shadow(const Vec2& screen) {
    // Returning here leaves the framebuffer and viewport untouched, and the caller then picks lit
    // variants without shadows.
    if (!list_.has_shadow || !gpu_.shadow_fbo || list_.shadow_batches.empty()) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, gpu_.shadow_fbo);
    glViewport(0, 0, gpu_.shadow_size, gpu_.shadow_size);
    glEnable(GL_DEPTH_TEST);
    // glClear obeys the depth mask, so writes must be on or the old shadow map would survive.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the light, more on slopes, so that surfaces do
    // not shadow themselves.
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(gpu_.shadow);
    glUniformMatrix4fv(gpu_.shadow_light_vp, 1, GL_FALSE, &list_.light_view_projection[0][0]);
    // A batch whose first draw finds no room casts no shadow this frame.
    for (const MeshBatch& b : list_.shadow_batches)
        if (gpu_.may_draw(draw_combination(kShadowProgram, b.transparent, target_)))
            gpu_.draw_batch(list_, b);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
    return true;
}

void CameraPasses::clear(const Camera& camera, bool lowest) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    if (lowest) {
        glClearColor(camera.background.r, camera.background.g, camera.background.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        sky_pending_ = settings_ != nullptr;
    } else {
        // Higher cameras keep the colours below them and clear only the depth, so their objects
        // are not hidden by the lower view. Their pending sky flag stays false.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
}

namespace {

float gloss_of(const Material& m, const RenderSettings* settings) {
    // Agrees with lit_variant, which also drops gloss without settings; the 0.15 default stands in
    // both places and has to match.
    if (!settings) return 0.0f;
    return m.has_float("_Gloss") ? m.get_float("_Gloss") : 0.15f;
}

}  // namespace

// Merged and instanced batches share one vertex layout, so the layout is not part of it.
uint64_t draw_combination(uint64_t program, bool transparent, GLuint target) {
    // The low two bits hold the blending and the target kind. Program 5, transparent, gives 20 + 2
    // = 22 for the window and 23 for an offscreen target.
    return program << 2 | (transparent ? 2u : 0u) | (target ? 1u : 0u);
}

// Turns a material and the scene's conditions into the switches that select a program. Unlit
// surfaces keep fog and patterns but lose flat shading, shadows, lights and gloss.
GpuResources::Variant lit_variant(const Material& m, bool shadowed, bool fog, bool lights, bool sun,
                                  const QualityProfile& quality) {
    GpuResources::Variant v;
    v.unlit = m.shader.rfind("Unlit", 0) == 0;
    v.flat = !v.unlit && m.get_float("_Flat") != 0;
    // The float is truncated and then clamped, so 7.9 becomes 5 and -2 becomes 0.
    v.pattern = std::clamp(static_cast<int>(m.get_float("_Pattern")), 0, 5);
    v.shadows = !v.unlit && shadowed;
    v.fog = fog;
    v.lights = !v.unlit && lights;
    // Gloss is left out when it could add nothing: without a sun, without settings or at a value
    // of zero.
    v.gloss = !v.unlit && fog && (m.has_float("_Gloss") ? m.get_float("_Gloss") : 0.15f) > 0 && sun;
    v.vertex_pattern = !quality.per_pixel_patterns && v.pattern != 0;
    return v;
}

GpuResources::Variant CameraPasses::variant_of(const Material& m, bool shadowed) const {
    return lit_variant(m, shadowed, settings_ != nullptr, !lights_.points.empty(), lights_.sun, quality_);
}

namespace {

// The main pass's state, on a one-pixel viewport.
void warm_state(bool transparent) {
    // The full state is set because the warm-up runs after the scene, which ends with the depth
    // test off.
    glViewport(0, 0, 1, 1);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(transparent ? GL_FALSE : GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

WarmResult warm_level_material(GpuResources& gpu, const Material& m, const QualityProfile& quality,
                               GLuint target) {
    const bool shadowed = gpu.shadow_fbo != 0 && quality.shadow_size > 0;
    // Fog, lights and a sun are assumed present, as in a level, whatever the current scene has,
    // since they are part of the variant's key.
    const GpuResources::Variant v = lit_variant(m, shadowed, true, true, true, quality);
    const bool transparent = m.color().a < 0.999f;
    const uint64_t key = draw_combination(static_cast<uint64_t>(v.key()), transparent, target);
    // Asking this first tells a finished combination, which the warm-up may step over, from one
    // that has to wait for room.
    if (gpu.drawn(key)) return WarmResult::drawn_before;
    if (!gpu.may_draw(key)) return WarmResult::no_room;
    GpuResources::LitProgram* p = gpu.lit_program(v);
    // Room was already granted for this frame, so a missing program counts as its draw, and the
    // warm-up moves on to the next material.
    if (!p) return WarmResult::drawn_now;
    warm_state(transparent);
    glUseProgram(p->id);
    // The driver's code depends on the texture units a program reads, so the shadow map's is set as
    // the pass sets it.
    glUniform1i(p->u.shadow_map, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gpu.shadow_tex);
    glActiveTexture(GL_TEXTURE0);
    gpu.draw_warm_triangle();
    glDepthMask(GL_TRUE);
    return WarmResult::drawn_now;
}

WarmResult warm_shadow_pass(GpuResources& gpu, GLuint target) {
    const uint64_t key = draw_combination(kShadowProgram, false, target);
    // Without a shadow map there is nothing to warm, and drawn_before lets the caller carry on.
    if (!gpu.shadow_fbo || gpu.drawn(key)) return WarmResult::drawn_before;
    if (!gpu.may_draw(key)) return WarmResult::no_room;
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.shadow_fbo);
    warm_state(false);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The same offset as in CameraPasses::shadow, so the warmed state is the one used later.
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(gpu.shadow);
    gpu.draw_warm_triangle();
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    return WarmResult::drawn_now;
}

WarmResult warm_pass_draw(GpuResources& gpu, PassDraw draw, GLuint target) {
    // Above the shadow program: these are programs of their own.
    const uint64_t key = draw_combination(kShadowProgram + 1 + static_cast<uint64_t>(draw), false, target);
    if (gpu.drawn(key)) return WarmResult::drawn_before;
    if (!gpu.may_draw(key)) return WarmResult::no_room;
    const bool depth_writes = draw == PassDraw::lines || draw == PassDraw::bars;
    // The parameter means transparent, hence the negation: lines and bars write depth, the sky and
    // particles do not.
    warm_state(!depth_writes);
    if (draw == PassDraw::glowing_particles) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    const glm::mat4 vp(1);
    switch (draw) {
        case PassDraw::sky:
            glEnable(GL_SCISSOR_TEST);
            // An empty scissor box rejects all fragments, so a triangle covering the screen
            // changes nothing.
            glScissor(0, 0, 0, 0);
            glUseProgram(gpu.sky);
            gpu.draw_screen_triangle();
            glDisable(GL_SCISSOR_TEST);
            break;
        case PassDraw::lines:
            // Three identical vertices make a triangle without area.
            gpu.draw_colored(std::vector<ColorVertex>(3, ColorVertex{}), GL_TRIANGLES, vp);
            break;
        default:
            gpu.draw_quads(std::vector<QuadVertex>(3, QuadVertex{}), vp);
            break;
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    return WarmResult::drawn_now;
}

// The uniforms every lit program shares this pass, set when a program is first used in it.
void CameraPasses::share(GpuResources::LitProgram& p) {
    // glUniform writes to the program in use, so main binds the program before calling this. Later
    // batches with the same program in this pass return here.
    if (p.frame_set == pass_) return;
    p.frame_set = pass_;
    const RenderSettings* rs = settings_;
    const Color sky_amb = rs ? rs->ambient_sky : ambient_;
    const Color ground_amb = rs ? rs->ambient_ground : ambient_;
    const Vec3& extra = lights_.extra_directional;
    glUniformMatrix4fv(p.u.view_projection, 1, GL_FALSE, &list_.view_projection[0][0]);
    glUniformMatrix4fv(p.u.light_vp, 1, GL_FALSE, &list_.light_view_projection[0][0]);
    glUniform3fv(p.u.eye, 1, &list_.eye.x);
    // The extra directional light is added only to the ambient from above; the ground colour stays
    // as it is.
    glUniform3f(p.u.ambient_sky, sky_amb.r + extra.x, sky_amb.g + extra.y, sky_amb.b + extra.z);
    glUniform3f(p.u.ambient_ground, ground_amb.r, ground_amb.g, ground_amb.b);
    glUniform3fv(p.u.sun_direction, 1, &list_.sun_direction.x);
    const Color sun = lights_.sun ? list_.sun_color : Color{0, 0, 0, 1};
    glUniform3f(p.u.sun_color, sun.r, sun.g, sun.b);
    glUniform1f(p.u.shadow_strength, rs ? rs->shadow_strength : 0.0f);
    glUniform1i(p.u.shadow_map, 1);
    // Without settings the variant is built without fog, so these values are not needed.
    if (rs) {
        glUniform3f(p.u.fog_color, rs->fog_color.r, rs->fog_color.g, rs->fog_color.b);
        glUniform2f(p.u.fog_range, rs->fog_start, rs->fog_end);
    }
    glUniform1i(p.u.light_count, static_cast<GLint>(lights_.points.size()));
    for (size_t i = 0; i < lights_.points.size(); ++i) {
        const GpuResources::LitProgram::LightSlots& slot = p.light_slots[i];
        const SceneLights::Point& l = lights_.points[i];
        glUniform1i(slot.type, l.type);
        glUniform3fv(slot.position, 1, &l.position.x);
        glUniform3fv(slot.direction, 1, &l.direction.x);
        glUniform3fv(slot.color, 1, &l.color.x);
        glUniform1f(slot.range, l.range);
        glUniform1f(slot.cos_half, l.cos_half);
    }
}

// Runs for each batch drawn, unlike share, because batches with one program can differ in
// material. A missing pattern colour falls back to the base colour, and a missing scale to 1.
void CameraPasses::material_values(const GpuResources::LitProgram& p, const Material& m) const {
    const Color c = m.color();
    const Color e = m.get_color("_EmissionColor");
    glUniform4f(p.u.color, c.r, c.g, c.b, c.a);
    glUniform3f(p.u.emission, e.r, e.g, e.b);
    const Color pc = m.has_color("_PatternColor") ? m.get_color("_PatternColor") : c;
    glUniform3f(p.u.pattern_color, pc.r, pc.g, pc.b);
    glUniform1f(p.u.pattern_scale, m.has_float("_PatternScale") ? m.get_float("_PatternScale") : 1.0f);
    glUniform1f(p.u.gloss, gloss_of(m, settings_));
}

// The sky goes in after the solid batches, only where they left the far depth: a software
// rasteriser then shades just the pixels that show it.
void CameraPasses::sky() {
    // Called before transparent batches and again after the loop; the flag makes sure the sky is
    // drawn at most once. It is set only when settings exist, which makes the dereference below
    // valid.
    if (!sky_pending_) return;
    sky_pending_ = false;
    const RenderSettings& rs = *settings_;
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(gpu_.sky);
    // Recorded so that the next batch sees a different program bound and switches back to its own.
    bound_ = gpu_.sky;
    const glm::mat4 inv = glm::inverse(list_.view_projection);
    glUniformMatrix4fv(gpu_.s.inverse_vp, 1, GL_FALSE, &inv[0][0]);
    glUniform3fv(gpu_.s.eye, 1, &list_.eye.x);
    glUniform3f(gpu_.s.zenith, rs.sky_zenith.r, rs.sky_zenith.g, rs.sky_zenith.b);
    glUniform3f(gpu_.s.horizon, rs.sky_horizon.r, rs.sky_horizon.g, rs.sky_horizon.b);
    glUniform3f(gpu_.s.ground, rs.sky_ground.r, rs.sky_ground.g, rs.sky_ground.b);
    glUniform3fv(gpu_.s.sun_direction, 1, &list_.sun_direction.x);
    glUniform3f(gpu_.s.sun_color, list_.sun_color.r, list_.sun_color.g, list_.sun_color.b);
    gpu_.draw_screen_triangle();
    glDepthMask(GL_TRUE);
}

void CameraPasses::main(bool shadowed) {
    // Unit 1 is the one share gives to the shadow_map uniform; unit 0 is made active again
    // afterwards.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gpu_.shadow_tex);
    glActiveTexture(GL_TEXTURE0);
    for (const MeshBatch& b : list_.batches) {
        // Transparent surfaces blend with what is behind them, so the sky has to be there first.
        if (b.transparent) sky();
        const GpuResources::Variant v = variant_of(*b.material, shadowed);
        if (!gpu_.may_draw(draw_combination(static_cast<uint64_t>(v.key()), b.transparent, target_)))
            continue;
        GpuResources::LitProgram* p = gpu_.lit_program(v);
        // Merged batches do not use a mesh's own buffers, so only the others are skipped when
        // those are missing.
        if (!p || (!b.merged && !gpu_.buffers(b.mesh_ref))) continue;
        if (p->id != bound_) {
            glUseProgram(p->id);
            bound_ = p->id;
        }
        share(*p);
        material_values(*p, *b.material);
        // Depth writes stay off until the loop ends, so opaque batches must come before
        // transparent ones in the list.
        if (b.transparent) glDepthMask(GL_FALSE);
        gpu_.draw_batch(list_, b);
    }
    // Covers views without a transparent batch, where the sky is still pending.
    sky();
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

namespace {

// Line strips face the camera: each segment widens across the view direction.
std::vector<ColorVertex> line_strips(const std::vector<LineRenderer*>& lines, const Vec3& eye) {
    std::vector<ColorVertex> strip;
    for (LineRenderer* l : lines) {
        std::vector<Vec3> pts = l->world_positions();
        // Repeating the first point adds the closing segment.
        if (l->loop) pts.push_back(pts.front());
        const float half = l->width * 0.5f;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const Vec3 a = pts[i], b = pts[i + 1];
            const Vec3 along = b - a;
            // Perpendicular to both the segment and the direction from its midpoint to the eye.
            // From (0,0,0) to (2,0,0) with the eye at (1,0,5) this is (0,-10,0); a width of 0.2
            // then scales it to (0,-0.1,0).
            Vec3 side = glm::cross(along, eye - (a + b) * 0.5f);
            const float len = glm::length(side);
            // The length is near zero for coinciding points or a segment aimed straight at the
            // eye, and the division below would blow up.
            if (len < 1e-9f) continue;
            side *= half / len;
            // Two triangles that share the diagonal from a - side to b + side.
            for (const Vec3& p : {a - side, a + side, b + side, a - side, b + side, b - side})
                strip.push_back({p, l->color});
        }
    }
    return strip;
}

}  // namespace

// Expects depth writes on and normal blending, as main leaves them. Lines and bars go first
// because they write depth, which then hides particles behind them.
void CameraPasses::overlay(const std::vector<LineRenderer*>& lines, const DebugDraw& debug) {
    const glm::mat4& vp = list_.view_projection;
    gpu_.draw_colored(line_strips(lines, list_.eye), GL_TRIANGLES, vp);

    // Bars, then particles over them without writing depth: soft smoke first, glowing parts added.
    gpu_.draw_quads(list_.bars, vp);
    glDepthMask(GL_FALSE);
    gpu_.draw_quads(list_.alpha, vp);
    // Adding to the colour already there gives the same sum in whatever order the glowing
    // particles come.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    gpu_.draw_quads(list_.additive, vp);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);

    if (debug.lines().empty()) return;
    std::vector<ColorVertex> v;
    v.reserve(debug.lines().size() * 2);
    for (const DebugLine& d : debug.lines()) {
        v.push_back({d.a, d.color});
        v.push_back({d.b, d.color});
    }
    // Without the depth test, markers show through the geometry in front of them.
    glDisable(GL_DEPTH_TEST);
    gpu_.draw_colored(v, GL_LINES, vp);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine
