/*
 * Turns the live scene into one camera's RenderList on the CPU, without drawing anything. build()
 * runs in a fixed order: it empties the list, sets the camera's matrices and eye, finds the sun
 * and its shadow view, then gathers meshes, particles and bars, which read those values. Meshes
 * are tested against the camera's and the sun's frustum and grouped by mesh and look, and flush()
 * turns the groups into instanced or merged batches. Both passes' batches hold offsets into arrays
 * they share in the list.
 */
#include "engine/render/render_list.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/render_settings.h"
#include "engine/render/world_bar.h"

namespace engine {

// A point is in view when -w <= x, y, z <= w in clip space. Each half of that is one sum or
// difference of rows: -w <= x becomes dot(r3 + r0, p) >= 0, so the normals point inwards. glm
// stores columns first, hence m[column][row] in `row`.
Frustum Frustum::from(const glm::mat4& m) {
    // Rows of the matrix give the clip planes (Gribb and Hartmann).
    auto row = [&](int i) { return Vec4{m[0][i], m[1][i], m[2][i], m[3][i]}; };
    Frustum f;
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    f.planes[0] = r3 + r0;
    f.planes[1] = r3 - r0;
    f.planes[2] = r3 + r1;
    f.planes[3] = r3 - r1;
    f.planes[4] = r3 + r2;
    f.planes[5] = r3 - r2;
    for (Vec4& p : f.planes) {
        const float len = glm::length(Vec3(p));
        // Dividing by a positive length keeps the sign that intersects() tests and turns the
        // result into a distance in world units. A plane without a normal is left alone rather
        // than divided by 0.
        if (len > 0) p /= len;
    }
    return f;
}

// `reach` is how far the box extends along the plane's normal, so the box is rejected only when it
// lies wholly behind one plane. With plane (1, 0, 0, 5) and e.x = 2, a centre at x = -6 gives 1
// and stays, one at -8 gives -1 and goes. A box outside near a corner of the frustum can still
// pass, which costs a draw but loses nothing visible.
bool Frustum::intersects(const Vec3& c, const Vec3& e) const {
    for (const Vec4& p : planes) {
        const float reach = std::abs(p.x) * e.x + std::abs(p.y) * e.y + std::abs(p.z) * e.z;
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w + reach < 0) return false;
    }
    return true;
}

RenderStats& RenderStats::operator+=(const RenderStats& o) {
    // A counter added to RenderStats needs its line here too, or sums leave it out.
    candidates += o.candidates;
    visible += o.visible;
    culled += o.culled;
    batches += o.batches;
    shadow_casters += o.shadow_casters;
    shadow_batches += o.shadow_batches;
    particles += o.particles;
    bars += o.bars;
    return *this;
}

// The vectors keep their capacity for the next frame. The camera's matrices and the eye stay as
// they were because build() overwrites them; light_view_projection counts only while has_shadow is
// set.
void RenderList::clear() {
    batches.clear();
    shadow_batches.clear();
    instances.clear();
    merged_vertices.clear();
    merged_indices.clear();
    drawn.clear();
    additive.clear();
    alpha.clear();
    bars.clear();
    stats = {};
    has_shadow = false;
}

const RenderListBuilder::CachedBounds& RenderListBuilder::mesh_info(const Mesh& mesh) {
    CachedBounds& c = bounds_[&mesh];
    // A new entry starts zeroed, so the revision is stored plus one: a mesh still at revision 0
    // compares 0 with 1 and is computed. The vertex count also catches positions added or removed
    // without a new revision.
    if (c.revision != mesh.revision() + 1 || c.vertices != mesh.positions.size()) {
        c.bounds = mesh.bounds();
        c.valid = mesh.validate().empty();
        c.revision = mesh.revision() + 1;
        c.vertices = mesh.positions.size();
    }
    return c;
}

const Material* RenderListBuilder::look_of(const Material* m) {
    // Each material starts out standing for itself, and the scan runs only the first time its
    // pointer turns up in a frame. If A, B and C draw alike and A came first, all three map to A
    // and so share one key in gather_meshes().
    auto [it, fresh] = looks_.try_emplace(m, m);
    if (!fresh) return it->second;
    for (const Material* seen : distinct_looks_)
        if (seen->draws_like(*m)) return it->second = seen;
    distinct_looks_.push_back(m);
    return m;
}

void RenderListBuilder::merge(const std::vector<const Pending*>& parts, MeshBatch& b, RenderList& out) {
    b.merged = true;
    // The index array already holds earlier batches, so the start is noted here and the count is
    // the difference at the end.
    b.first_index = static_cast<uint32_t>(out.merged_indices.size());
    for (const Pending* g : parts) {
        const Mesh& mesh = *g->mesh;
        for (const InstanceData& inst : g->items) {
            const glm::mat4 model = glm::make_mat4(inst.model);
            const glm::mat3 normal = glm::make_mat3(inst.normal);
            const auto base = static_cast<uint32_t>(out.merged_vertices.size());
            // Normals and uvs are read at every position's index, so only meshes that passed
            // validate() may come here; flush() keeps the others apart.
            for (size_t i = 0; i < mesh.positions.size(); ++i) {
                const Vec3 p = Vec3(model * Vec4(mesh.positions[i], 1));
                const Vec3 n = normal * mesh.normals[i];
                const Vec2& t = mesh.uvs[i];
                out.merged_vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.x, t.y}});
            }
            // Indices count from the start of the list's whole vertex array, not the batch's. Two
            // instances of a 4-vertex mesh in an empty list get bases 0 and 4, so index 1 becomes
            // 1 and 5.
            for (uint32_t i : mesh.indices) out.merged_indices.push_back(base + i);
            ++b.count;
        }
    }
    b.index_count = static_cast<uint32_t>(out.merged_indices.size()) - b.first_index;
}

void RenderListBuilder::flush(std::vector<Pending>& groups, std::unordered_map<Key, size_t, KeyHash>& index,
                              std::vector<MeshBatch>& batches, RenderList& out, bool sort_transparent,
                              bool by_material) {
    // Stable, so groups keep their first-seen order within the opaque and the transparent part;
    // there is no sorting by depth. It makes the positions in `index` stale, which is harmless as
    // nothing looks them up before the clear below.
    if (sort_transparent)
        std::stable_sort(groups.begin(), groups.end(),
                         [](const Pending& a, const Pending& b) { return !a.transparent && b.transparent; });
    // Buckets in first-seen order: one per material, or one for the whole pass.
    std::vector<std::vector<const Pending*>> buckets;
    // The buckets hold pointers into `groups`, which must not grow or be reordered from here until
    // the batches are made.
    std::unordered_map<const Material*, size_t> bucket_of;
    for (const Pending& g : groups) {
        if (g.items.empty()) continue;
        if (!g.mergeable) {
            buckets.push_back({&g});  // drawn (and refused with a message) on its own
            continue;
        }
        // With by_material false every mergeable group gets the null key, so the whole pass falls
        // into one bucket.
        auto [it, fresh] = bucket_of.try_emplace(by_material ? g.material : nullptr, buckets.size());
        if (fresh) buckets.emplace_back();
        buckets[it->second].push_back(&g);
    }
    for (const std::vector<const Pending*>& parts : buckets) {
        const Pending& g = *parts.front();
        MeshBatch b;
        // The first group speaks for the bucket: groups under one material have the same
        // transparency, and shadow groups are all marked opaque.
        b.material = g.material;
        b.transparent = g.transparent;
        // A hundred crates of one mesh are one group and go out as 100 instances. Crates and
        // barrels under one material are two groups, so their triangles are written out in world
        // space as one draw.
        if (parts.size() > 1) {
            merge(parts, b, out);
        } else {
            b.mesh = g.mesh.get();
            b.mesh_ref = g.mesh;
            b.first = static_cast<uint32_t>(out.instances.size());
            b.count = static_cast<uint32_t>(g.items.size());
            out.instances.insert(out.instances.end(), g.items.begin(), g.items.end());
        }
        batches.push_back(std::move(b));
    }
    groups.clear();
    index.clear();
}

namespace {

// Normals go through the inverse transpose so that they stay perpendicular to an unevenly scaled
// surface: a scale of (2, 1, 1) multiplies their x by 0.5. Their length is not kept at 1.
InstanceData instance_of(const glm::mat4& model) {
    InstanceData d;
    const float* m = &model[0][0];
    std::copy(m, m + 16, d.model);
    // An object squashed flat (a scale of 0 on an axis) has no inverse; its normals keep the
    // object's own turn rather than becoming infinities.
    const glm::mat3 m3(model);
    const glm::mat3 n = std::abs(glm::determinant(m3)) > 1e-12f ? glm::transpose(glm::inverse(m3)) : m3;
    const float* nn = &n[0][0];
    std::copy(nn, nn + 9, d.normal);
    return d;
}

// `right` and `up` are half the quad's sides, so it spans twice each. It is written as two
// triangles of three full vertices, with no indices; uv of -1 at every corner marks a solid quad.
void push_quad(std::vector<QuadVertex>& out, const Vec3& c, const Vec3& right, const Vec3& up,
               const Color& color, bool solid) {
    const float u0 = solid ? -1.0f : 0.0f, u1 = solid ? -1.0f : 1.0f;
    const QuadVertex a{c - right - up, color, {u0, u0}}, b{c + right - up, color, {u1, u0}},
        d{c + right + up, color, {u1, u1}}, e{c - right + up, color, {u0, u1}};
    out.insert(out.end(), {a, b, d, a, d, e});
}

}  // namespace

namespace {

// The sun: the first live directional light.
const Light* find_sun(Engine& engine) {
    for (Light* l : engine.find_objects_of_type<Light>())
        if (l->is_live() && l->type == LightType::directional) return l;
    return nullptr;
}

// The sun's view for the shadow map: a box of the shadow distance around the part of the world in
// front of the camera, in the sun's axes; its centre moves by whole shadow-map texels so that edges
// do not crawl.
glm::mat4 shadow_view_projection(const Camera& camera, const Vec3& eye, const Vec3& sun_direction,
                                 float shadow_distance, int map_size) {
    // With a shadow distance of 60 the radius is 30 and the centre 24 ahead of the eye. For a sun
    // at right angles to the view, the box then runs from 6 behind the eye to 54 in front.
    const float radius = shadow_distance * 0.5f;
    const Vec3 centre = eye + camera.transform().forward() * (radius * 0.8f);
    // lookAt() needs an up vector that is not parallel to the view, so a nearly vertical sun uses
    // z instead.
    const Vec3 up = std::abs(sun_direction.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    // Looking from the origin makes this a pure rotation. The texel grid below therefore stays
    // fixed in the world while the camera moves, which the snapping relies on.
    glm::mat4 light_view = glm::lookAt(Vec3{0, 0, 0}, sun_direction, up);
    Vec4 c = light_view * Vec4(centre, 1);
    const float texel = 2 * radius / static_cast<float>(map_size);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // The view looks down -z, so -c.z is the centre's distance ahead. Four radii either way take
    // in casters well outside the box towards the sun.
    const float depth = radius * 4;
    const glm::mat4 proj =
        glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius, -c.z - depth, -c.z + depth);
    return proj * light_view;
}

// Camera-facing quads: the view's right, up and forward axes in world space.
struct Billboard {
    Vec3 right, up, forward;
    Billboard(const RenderList& list, const Camera& camera) {
        // The columns of the inverse view matrix are the camera's axes in world space, so
        // list.view must be set before this runs.
        const glm::mat4 inv = glm::inverse(list.view);
        right = glm::normalize(Vec3(inv[0]));
        up = glm::normalize(Vec3(inv[1]));
        forward = camera.transform().forward();
    }
};

void gather_particles(Engine& engine, const Billboard& axes, const Frustum& view, RenderList& out) {
    for (ParticleEmitter* e : engine.find_objects_of_type<ParticleEmitter>()) {
        if (!e->is_live() || e->particles().empty()) continue;
        std::vector<QuadVertex>& dst = e->blend == ParticleBlend::additive ? out.additive : out.alpha;
        for (const Particle& p : e->particles()) {
            const Vec3 pos = e->world_position(p);
            const float half = e->size_of(p) * 0.5f;
            // A streak reaches beyond the particle's own size, so the tested box grows with
            // `stretch`: 0.1 makes it 6 times as large.
            if (half <= 0 || !view.intersects(pos, Vec3{half, half, half} * (1 + e->stretch * 50))) continue;
            Color c = e->color_of(p);
            if (c.a <= 0.003f) continue;
            ++out.stats.particles;
            if (e->stretch > 0) {
                // Streaks: long along the velocity as seen from the camera, thin across it.
                const Vec3 v = e->world_velocity(p);
                // Only the motion across the screen makes a streak. A particle flying almost
                // straight along the view has none left to normalise and falls through to the
                // plain quad.
                Vec3 along = v - axes.forward * glm::dot(v, axes.forward);
                const float len = glm::length(along);
                if (len > 1e-4f) {
                    along /= len;
                    const Vec3 across = glm::normalize(glm::cross(along, axes.forward));
                    // The streak trails behind the particle. With half = 0.1, len = 10 and stretch
                    // = 0.05 it travels 0.5, so the centre moves back 0.25 and the half length is
                    // 0.35: from 0.6 behind to 0.1 ahead.
                    push_quad(dst, pos - along * (len * e->stretch * 0.5f),
                              along * (half + len * e->stretch * 0.5f), across * half, c, false);
                    continue;
                }
            }
            push_quad(dst, pos, axes.right * half, axes.up * half, c, false);
        }
    }
}

void gather_bars(Engine& engine, const Camera& camera, const Billboard& axes, const Frustum& view,
                 RenderList& out) {
    const float tan_half = std::tan(glm::radians(camera.field_of_view) * 0.5f);
    for (WorldBar* bar : engine.find_objects_of_type<WorldBar>()) {
        if (!bar->is_live()) continue;
        const float fill = std::clamp(bar->fill, 0.0f, 1.0f);
        if (bar->hide_when_full && fill >= 0.999f) continue;
        const Vec3 pos = bar->transform().position() + bar->offset;
        // Depth along the view axis, not straight-line distance, because the height the screen
        // covers grows with depth.
        const float dist = glm::dot(pos - out.eye, axes.forward);
        if (dist <= camera.near_plane || !view.intersects(pos, Vec3{bar->size.x, bar->size.x, bar->size.x}))
            continue;
        // Grow with distance past the point where the bar would get thinner than its minimum on screen.
        const float min_h = bar->min_screen_height * 2 * dist * tan_half;
        // The view is 2 * dist * tan_half high at the bar, so min_screen_height is a fraction of
        // the screen's height. At a 60 degree field of view, depth 50 and a minimum of 0.01, min_h
        // is about 0.58 and a bar 0.2 high grows about 2.9 times. Both sides scale by k, which
        // keeps its shape.
        const float k = std::max(1.0f, min_h / std::max(bar->size.y, 1e-4f));
        const float hw = bar->size.x * 0.5f * k, hh = bar->size.y * 0.5f * k;
        const float border = hh * 0.35f;
        ++out.stats.bars;
        push_quad(out.bars, pos, axes.right * (hw + border), axes.up * (hh + border), bar->frame, true);
        const Color c{bar->empty.r + (bar->full.r - bar->empty.r) * fill,
                      bar->empty.g + (bar->full.g - bar->empty.g) * fill,
                      bar->empty.b + (bar->full.b - bar->empty.b) * fill, 1};
        if (fill > 0) {
            // The fill is anchored at the left edge and pulled slightly towards the camera so that
            // it does not fight the frame for depth. With hw = 1 and fill = 0.25 it covers -1 to
            // -0.5.
            const Vec3 left = pos - axes.right * hw - axes.forward * 0.01f;
            push_quad(out.bars, left + axes.right * (hw * fill), axes.right * (hw * fill), axes.up * hh, c,
                      true);
        }
    }
}

}  // namespace

void RenderListBuilder::gather_meshes(Engine& engine, const Frustum& view, const Frustum& shadow_view,
                                      RenderList& out) {
    // Static, so its address stays good for the batches that point to it after this returns.
    static const Material kFallback;
    const PhysicsWorld* physics = engine.find_module<PhysicsWorld>();
    for (MeshRenderer* r : engine.find_objects_of_type<MeshRenderer>()) {
        if (!r->is_live() || !r->mesh) continue;
        ++out.stats.candidates;
        const Material* m = look_of(r->drawn_material() ? r->drawn_material() : &kFallback);
        glm::mat4 model = r->transform().local_to_world();
        if (physics) model = physics->interpolated(r->transform(), model);  // smooth between steps
        const CachedBounds& info = mesh_info(*r->mesh);
        const Bounds& b = info.bounds;
        // The world box of the mesh box: centre moved, extents through the absolute matrix.
        const Vec3 lc = b.center(), le = b.size() * 0.5f;
        const Vec3 wc = Vec3(model * Vec4(lc, 1));
        // Absolute values give the largest reach along each world axis whatever the turn: a half
        // extent of (1, 1, 1) turned 45 degrees about y becomes about (1.41, 1, 1.41).
        const glm::mat3 a(glm::abs(Vec3(model[0])), glm::abs(Vec3(model[1])), glm::abs(Vec3(model[2])));
        const Vec3 we = a * le;
        const bool seen = view.intersects(wc, we);
        // has_shadow comes first because shadow_view holds no real planes without it. A caster
        // need not be in the camera's view, since its shadow may still fall there.
        const bool casts = out.has_shadow && m->shader.rfind("Unlit", 0) != 0 && m->color().a > 0.5f &&
                           m->get_float("_NoShadow") == 0 && shadow_view.intersects(wc, we);
        if (!seen && !casts) {
            ++out.stats.culled;
            continue;
        }
        const InstanceData inst = instance_of(model);
        const Key key{r->mesh.get(), m};
        if (seen) {
            ++out.stats.visible;
            out.drawn.push_back(r);
            // The index stores positions, not pointers, because groups_ may move its elements as
            // it grows.
            auto [it, fresh] = index_.try_emplace(key, groups_.size());
            if (fresh) groups_.push_back({r->mesh, m, m->color().a < 0.999f, info.valid, {}});
            groups_[it->second].items.push_back(inst);
        } else {
            // Casters out of view are counted here too, so visible and culled add up to the
            // candidates.
            ++out.stats.culled;
        }
        if (casts) {
            ++out.stats.shadow_casters;
            // The shadow pass has no materials: one group per mesh.
            auto [it, fresh] = shadow_index_.try_emplace(Key{r->mesh.get(), nullptr}, shadow_groups_.size());
            if (fresh) shadow_groups_.push_back({r->mesh, m, false, info.valid, {}});
            shadow_groups_[it->second].items.push_back(inst);
        }
    }
    flush(groups_, index_, out.batches, out, true, true);
    flush(shadow_groups_, shadow_index_, out.shadow_batches, out, false, false);
    out.stats.batches = static_cast<int>(out.batches.size());
    out.stats.shadow_batches = static_cast<int>(out.shadow_batches.size());
}

void RenderListBuilder::build(Engine& engine, const Camera& camera, float aspect, RenderList& out) {
    out.clear();
    // Looks are worked out afresh each build, as a material may have changed since the last; the
    // mesh bounds in bounds_ are kept across frames.
    looks_.clear();
    distinct_looks_.clear();
    out.view = camera.view_matrix();
    out.projection = camera.projection_matrix(aspect);
    out.view_projection = out.projection * out.view;
    out.eye = camera.transform().position();
    const Frustum view = Frustum::from(out.view_projection);
    const RenderSettings* settings = RenderSettings::current(engine);

    Frustum shadow_view{};
    if (const Light* sun = find_sun(engine)) {
        out.sun_direction = glm::normalize(sun->transform().forward());
        out.sun_color = Color{sun->color.r * sun->intensity, sun->color.g * sun->intensity,
                              sun->color.b * sun->intensity, 1};
        if (settings && settings->shadows && settings->shadow_distance > 0 && shadow_map_size > 0) {
            out.light_view_projection = shadow_view_projection(camera, out.eye, out.sun_direction,
                                                               settings->shadow_distance, shadow_map_size);
            shadow_view = Frustum::from(out.light_view_projection);
            out.has_shadow = true;
        }
    }
    gather_meshes(engine, view, shadow_view, out);
    const Billboard axes(out, camera);
    gather_particles(engine, axes, view, out);
    gather_bars(engine, camera, axes, view, out);
}

}  // namespace engine
