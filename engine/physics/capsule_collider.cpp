/*
 * Works out a capsule's world-space radius, height and bounding half extents from its local sizes
 * and the object's scale.
 */
#include "engine/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"

namespace engine {

ColliderGeometry CapsuleCollider::geometry() const {
    ColliderGeometry g;
    g.shape = ColliderShape::capsule;
    place(g);
    // An axis out of range is read as Y, the usual upright capsule.
    g.axis = direction >= 0 && direction <= 2 ? direction : 1;
    const Vec3 s = glm::abs(transform().lossy_scale());
    // The two other axes. Radius 0.5 and height 2 along Y at scale (1, 1, 3): u is 2, v is 0,
    // radius becomes 1.5, and height 2 is raised to 3, the least that holds both caps.
    const int u = (g.axis + 1) % 3, v = (g.axis + 2) % 3;
    g.radius = std::abs(radius) * std::max(s[u], s[v]);
    g.height = std::max(std::abs(height) * s[g.axis], 2 * g.radius);
    g.half_extents = Vec3(g.radius);
    g.half_extents[g.axis] = g.height * 0.5f;
    return g;
}

ENGINE_COMPONENT(CapsuleCollider, "CapsuleCollider") {
    t.base<Collider>();
    t.field("radius", &CapsuleCollider::radius).doc("radius of the capsule, units, before scale");
    t.field("height", &CapsuleCollider::height).doc("full height of the capsule, caps included, units");
    t.field("direction", &CapsuleCollider::direction).doc("the object's axis it lies along: 0 X, 1 Y, 2 Z");
}

}  // namespace engine
