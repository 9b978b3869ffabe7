/*
 * A box shape given by its full edge lengths, before scale.
 */
#pragma once
#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
  public:
    Vec3 size{1, 1, 1};

    ColliderShape shape() const override { return ColliderShape::box; }
    ColliderGeometry geometry() const override;
};

}  // namespace engine
