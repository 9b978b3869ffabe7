#pragma once
// A nav agent walks its object to a destination along the nav mesh, around obstacles, once a frame
// after update(). Stopped, it stands still and keeps its destination; released, it goes on. Without
// a nav mesh it walks straight at the destination.
#include <memory>

#include "engine/core/math.h"
#include "engine/core/scene_object.h"

namespace engine {

class NavWorld;

class NavAgent : public Behaviour {
  public:
    NavAgent();
    ~NavAgent() override;

    float speed = 3.5f;              // units per second
    float angular_speed = 120.0f;    // degrees per second, turning toward where it walks
    float stopping_distance = 0.0f;  // it stops this far from the destination, along the path
    float base_offset = 0.0f;        // height of the object's origin above the mesh
    bool update_rotation = true;
    bool is_stopped = false;

    // Plans a path there; false when the destination is not reachable from where the agent stands.
    bool set_destination(const Vec3& destination);
    const Vec3& destination() const { return destination_; }
    bool has_destination() const { return has_destination_; }
    // A path it is still walking (not yet within the stopping distance).
    bool has_path() const;
    // Along the path to its end (straight when there is no mesh); 0 without a destination.
    float remaining_distance() const;
    // Puts the agent at `position` at once; the destination is kept and planned again from there.
    // False when the position is off the nav mesh.
    bool warp(const Vec3& position);
    // Forgets the destination.
    void reset_path();
    // Displacement over the last frame's time.
    Vec3 velocity() const { return velocity_; }
    bool on_nav_mesh() const;

    void on_enable() override;
    void on_disable() override;

    struct State;

  private:
    friend class NavWorld;
    void walk(NavWorld& world, float dt);
    bool sync_to_mesh(NavWorld& world);
    bool plan(NavWorld& world);
    void walk_straight(NavWorld& world, Vec3& pos, float budget);
    void face(const Vec3& direction, float dt);

    Vec3 destination_{0, 0, 0};
    bool has_destination_ = false;
    bool arrived_ = false;
    Vec3 velocity_{0, 0, 0};
    std::unique_ptr<State> state_;
};

}  // namespace engine
