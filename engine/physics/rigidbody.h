#pragma once
// A rigid body moves its object by physics: colliders on the object and on its children (down to the
// next rigid body) are its shape. A kinematic body is moved by its transform and pushes dynamic ones;
// a dynamic body writes its pose back to the transform after every physics step, and a script that
// moves the transform moves the body.
#include "engine/core/math.h"
#include "engine/core/scene_object.h"

namespace engine {

class PhysicsWorld;

enum class ForceMode {
    force,            // mass * distance / s², spread over the next physics step
    acceleration,     // distance / s², over the next physics step, whatever the mass
    impulse,          // mass * distance / s, at once
    velocity_change,  // distance / s, at once, whatever the mass
};

class Rigidbody : public Component {
  public:
    float mass = 1.0f;
    float drag = 0.0f;  // fraction of velocity lost per second: 1 - e^-drag
    float angular_drag = 0.05f;
    bool use_gravity = true;
    bool is_kinematic = false;
    // Read back after every physics step; a value set here is given to the body before the next one.
    Vec3 velocity{0, 0, 0};
    Vec3 angular_velocity{0, 0, 0};  // degrees per second about each world axis

    void set_velocity(const Vec3& v) { velocity = v; }
    void set_angular_velocity(const Vec3& v) { angular_velocity = v; }
    void add_force(const Vec3& force, ForceMode mode = ForceMode::force);
    void clear_force() { pending_force_ = Vec3(0); }  // drops what add_force() left for the next step

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

  private:
    friend class PhysicsWorld;
    Vec3 pending_force_{0, 0, 0};  // applied during the next physics step
    void* slot_ = nullptr;
};

}  // namespace engine
