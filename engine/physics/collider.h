#pragma once
// Colliders give an object a shape for contacts, triggers, ray casts and the nav mesh. A collider
// without a rigid body above it is static: physics never moves it, but it follows its transform when
// a script moves it. Sizes are in the object's local units; its scale applies.
#include <cstdint>

#include "engine/core/math.h"
#include "engine/core/scene_object.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;

enum class ColliderShape { box, sphere, capsule };

// A collider's shape in world space, scale applied.
struct ColliderGeometry {
    ColliderShape shape = ColliderShape::box;
    Vec3 position{0, 0, 0};  // centre
    Quat rotation{1, 0, 0, 0};
    Vec3 half_extents{0, 0, 0};  // of the shape's box in its own axes (every shape)
    float radius = 0;            // sphere and capsule
    float height = 0;            // capsule, caps included
    int axis = 1;                // capsule: 0 X, 1 Y, 2 Z
    // A shape squashed flat (an object shrunk to zero scale) takes no part in physics.
    bool degenerate() const;
};

class Collider : public Behaviour {
  public:
    Vec3 center{0, 0, 0};
    bool is_trigger = false;
    int layer = 0;  // 0..31

    virtual ColliderShape shape() const = 0;
    virtual ColliderGeometry geometry() const = 0;
    // The live rigid body on this object or the nearest ancestor that has one, else null.
    Rigidbody* attached_rigidbody() const;
    // The bit of `layer` in a layer mask; 0 for a layer outside 0..31.
    uint32_t layer_bit() const;

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

    // The physics world's record of this collider while it takes part, else null.
    void* physics_slot() const { return slot_; }

  protected:
    // Centre and rotation in world space, shared by the shapes.
    void place(ColliderGeometry& g) const;

  private:
    friend class PhysicsWorld;
    void* slot_ = nullptr;  // the world's record of this collider while it takes part
};

}  // namespace engine
