#pragma once
#include "engine/physics/collider.h"

namespace engine {

// The radius grows with the largest axis of the object's scale, so the shape stays a sphere.
class SphereCollider : public Collider {
  public:
    float radius = 0.5f;

    ColliderShape shape() const override { return ColliderShape::sphere; }
    ColliderGeometry geometry() const override;
};

}  // namespace engine
