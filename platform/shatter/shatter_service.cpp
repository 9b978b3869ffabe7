/*
 * Breaks a live object into a burst of small physics boxes. The object is measured by the corners
 * of its colliders, that box is cut into a cubic grid, and one fragment is spawned per cell in
 * index order until the count is reached. Each fragment receives its transform, collider, rigid
 * body and optional renderer before its delayed destruction is scheduled. The source is switched
 * off last, after its bounds, rotation and material have been read.
 */
#include "platform/shatter/shatter_service.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"

namespace platform {

using namespace engine;

namespace {

// The world box around the object's live colliders; a unit box at its position when it has none.
void bounds_of(SceneObject& object, Vec3& lo, Vec3& hi) {
    // Inverted limits let the first corner replace both values. lowest() is needed because min()
    // for a float is the smallest positive normal number, not the most negative one.
    lo = Vec3(std::numeric_limits<float>::max());
    hi = Vec3(std::numeric_limits<float>::lowest());
    bool any = false;
    for (Collider* c : object.get_components_in_children<Collider>()) {
        if (!c->is_live()) continue;
        const ColliderGeometry g = c->geometry();
        if (g.degenerate()) continue;
        // The three low bits of i choose the signs of x, y and z: i = 5 gives (+x, -y, +z). All
        // eight corners are rotated, since in a turned box any of them may be the extreme.
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner{(i & 1) ? g.half_extents.x : -g.half_extents.x,
                              (i & 2) ? g.half_extents.y : -g.half_extents.y,
                              (i & 4) ? g.half_extents.z : -g.half_extents.z};
            const Vec3 p = g.position + g.rotation * corner;
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        any = true;
    }
    if (!any) {
        // A mirrored object has a negative scale; abs keeps lo below hi.
        const Vec3 half = glm::abs(object.transform().lossy_scale()) * 0.5f;
        lo = object.transform().position() - half;
        hi = object.transform().position() + half;
    }
}

}  // namespace

void ShatterService::shatter(SceneObject& object) {
    if (object.is_asset()) {
        log_error("'" + object.path() + "' is a prefab asset and cannot be shattered");
        return;
    }
    if (!object.active_in_hierarchy() || object.get_component<ShatterFragment>()) return;

    Vec3 lo, hi;
    bounds_of(object, lo, hi);
    const Vec3 center = (lo + hi) * 0.5f;
    const int n = std::clamp(fragment_count, 1, 27);
    // The cube root is rounded up, so 8 fragments give 2 per side and 9 give 3. The small
    // subtraction stops a root that lands just above a whole number from adding a layer.
    const int per_side = static_cast<int>(std::ceil(std::cbrt(static_cast<float>(n)) - 1e-4f));
    const Vec3 cell = (hi - lo) / static_cast<float>(per_side);
    // The factor leaves gaps between neighbours, and the lower bound keeps a flat box from giving
    // fragments without thickness.
    const Vec3 size = glm::clamp(cell * 0.8f, Vec3(0.05f), Vec3(1.5f));

    std::shared_ptr<Material> material;
    if (auto* r = object.get_component_in_children<MeshRenderer>())
        material = r->has_own_material() ? r->material() : r->shared_material();

    Random& rng = engine_.random();
    for (int i = 0; i < n; ++i) {
        // x runs fastest, then y, then z: with 2 per side, i = 5 is cell (1, 0, 1).
        const int x = i % per_side, y = (i / per_side) % per_side, z = i / (per_side * per_side);
        const Vec3 at = lo + cell * (Vec3(x, y, z) + 0.5f);
        SceneObject& f = engine_.create_object("Fragment");
        f.add_component<ShatterFragment>();
        f.transform().local_position = at;
        f.transform().local_rotation = object.transform().rotation();
        f.transform().local_scale = size;
        auto& box = f.add_component<BoxCollider>();  // unit size: the scale makes it the fragment's size
        box.layer = fragment_layer;
        auto& rb = f.add_component<Rigidbody>();
        rb.mass = fragment_mass;
        Vec3 out = at - center + Vec3(rng.range(-0.2f, 0.2f), rng.range(0.0f, 0.3f), rng.range(-0.2f, 0.2f));
        // A lone fragment sits at the center, so a tiny jitter could leave nothing to normalize;
        // it then goes straight up.
        if (glm::length(out) < 1e-4f) out = {0, 1, 0};
        rb.velocity =
            glm::normalize(out) * burst_speed * rng.range(0.7f, 1.3f) + Vec3(0, burst_speed * 0.3f, 0);
        rb.angular_velocity = {rng.range(-360.0f, 360.0f), rng.range(-360.0f, 360.0f),
                               rng.range(-360.0f, 360.0f)};
        if (material) {
            auto& draw = f.add_component<MeshRenderer>();
            draw.mesh = Mesh::primitive(PrimitiveType::cube);
            draw.set_shared_material(material);
        }
        engine_.destroy(f, fragment_lifetime);
    }
    object.set_active(false);
}

}  // namespace platform

// Described outside the namespace: a describe block specialises an engine template.
using namespace platform;

ENGINE_COMPONENT(platform::ShatterFragment, "ShatterFragment") {}
