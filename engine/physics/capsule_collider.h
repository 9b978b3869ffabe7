#pragma once
#include "engine/physics/collider.h"

namespace engine {

// A capsule along one local axis; `height` counts both caps. The height scales with that axis, the
// radius with the larger of the other two.
class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // 0 X, 1 Y, 2 Z

    ColliderShape shape() const override { return ColliderShape::capsule; }
    ColliderGeometry geometry() const override;
};

}  // namespace engine
