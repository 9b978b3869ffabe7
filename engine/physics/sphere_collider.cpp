/*
 * Turns the radius and the transform's scale into the sphere's final size and bounds.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"

namespace engine {

ColliderGeometry SphereCollider::geometry() const {
    ColliderGeometry g;
    g.shape = ColliderShape::sphere;
    place(g);
    const Vec3 s = glm::abs(transform().lossy_scale());
    // Signs are dropped, so mirroring cannot shrink it: radius 0.5 under scale (1, -3, 2) gives
    // 1.5.
    g.radius = std::abs(radius) * std::max({s.x, s.y, s.z});
    g.half_extents = Vec3(g.radius);
    return g;
}

ENGINE_COMPONENT(SphereCollider, "SphereCollider") {
    t.base<Collider>();
    t.field("radius", &SphereCollider::radius).doc("radius of the sphere, units, before scale");
}

}  // namespace engine
