/*
 * Gives a box collider's world-space shape and registers its size field.
 */
#include "engine/physics/box_collider.h"

#include "engine/core/registry.h"

namespace engine {

ColliderGeometry BoxCollider::geometry() const {
    ColliderGeometry g;
    g.shape = ColliderShape::box;
    place(g);
    // abs keeps a mirrored scale from giving negative extents: size 2 at scale -3 gives 3.
    g.half_extents = glm::abs(size * transform().lossy_scale()) * 0.5f;
    return g;
}

ENGINE_COMPONENT(BoxCollider, "BoxCollider") {
    t.base<Collider>();
    t.field("size", &BoxCollider::size)
        .doc("full size of the box along the object's axes, units, before scale");
}

}  // namespace engine
