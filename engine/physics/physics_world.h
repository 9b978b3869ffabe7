#pragma once
// The physics of one engine, on Bullet: stepped once per fixed step, after the fixed_update() calls.
//
// Every step: transforms moved by scripts are given to their colliders and bodies, the world steps,
// dynamic bodies write their poses back, then trigger enter/stay/exit and contact-enter callbacks go
// to the live behaviours of the objects involved (and of the rigid body's object when the collider
// sits on a child of it).
//
// Which pairs report: a trigger reports against every other collider (static ones included), so a
// trigger volume also notices objects moved by their transform or by a nav agent. Contacts report
// only where at least one side is a dynamic rigid body. Colliders of one rigid body (or of one
// object) never report against each other.
//
// Queries (ray casts, overlaps) see the world as of its last synchronisation: every physics step, and
// the first query after each frame phase (input, update, late update) in which scripts may have moved
// things.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/module.h"
#include "engine/physics/physics.h"

namespace engine {

class Engine;
class SceneObject;
class Collider;
class Rigidbody;
class Transform;

class PhysicsWorld : public EngineModule {
  public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec3 gravity() const { return gravity_; }
    void set_gravity(const Vec3& g);

    // `ignore`: colliders on this object and its children are passed through (a projectile's own).
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float max_distance,
                                      uint32_t layer_mask, bool hit_triggers,
                                      const SceneObject* ignore = nullptr);
    std::vector<Collider*> overlap_sphere(const Vec3& center, float radius, uint32_t layer_mask,
                                          bool hit_triggers);

    // For drawing only: the world matrix `world` of transform `t`, moved to where its dynamic body
    // stands between the last two physics steps, by the share of a step the frame has run past the
    // last one. Game code reads the simulated pose; a window draws this one, so bodies glide at any
    // frame rate. Unchanged for anything physics does not move, or that a script moved since.
    glm::mat4 interpolated(const Transform& t, const glm::mat4& world) const;

    // Gives moved transforms, changed sizes and flags to the world now.
    void sync_transforms();
    // Colliders taking part (enabled, on active objects, not squashed flat).
    size_t collider_count() const;

    // Called by the components as they become live and stop being live.
    void add_collider(Collider& c);
    void remove_collider(Collider& c);
    void add_body(Rigidbody& rb);
    void remove_body(Rigidbody& rb);

    void fixed_step(float dt) override;
    void input() override { stale_ = true; }
    void after_update() override { stale_ = true; }
    void after_late_update() override { stale_ = true; }
    void scene_loaded(const SceneInfo&) override { stale_ = true; }
    void object_destroyed(SceneObject& o) override;

    struct Impl;

  private:
    void sync_if_stale();

    Engine& engine_;
    Vec3 gravity_{0, -9.81f, 0};
    bool stale_ = true;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
