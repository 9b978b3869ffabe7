#pragma once
// Navigation for one engine: the nav mesh of the running scene and the agents walking on it.
//
// The mesh is built when a scene loads, from every static, non-trigger collider that is live (no
// rigid body above it and no nav agent on it): boxes as they are, spheres and capsules as their
// boxes. rebuild() builds it again from the objects as they stand. An engine that starts using
// navigation after its scene loaded (objects made in code) builds it on the first frame with agents.
// Agents move once a frame, after update().
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/module.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

class Engine;
class NavAgent;

class NavWorld : public EngineModule {
  public:
    explicit NavWorld(Engine& engine);
    ~NavWorld() override;
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    NavMeshSettings settings;

    // False (and logged) when the scene has nothing to walk on; agents then walk straight.
    bool rebuild();
    const NavMesh* mesh() const { return mesh_.get(); }
    // Bumped by every rebuild, so agents know their paths are stale.
    uint64_t generation() const { return generation_; }

    std::optional<Vec3> sample_position(const Vec3& p, float max_distance) const;
    std::vector<Vec3> find_path(const Vec3& from, const Vec3& to) const;

    void add_agent(NavAgent& agent);
    void remove_agent(NavAgent& agent);
    // Logged once per mesh state, not once per agent.
    void note_walking_straight();

    void after_update() override;
    void scene_loaded(const SceneInfo&) override;

  private:
    Engine& engine_;
    std::unique_ptr<NavMesh> mesh_;
    uint64_t generation_ = 0;
    bool built_ = false;
    bool straight_noted_ = false;
    std::vector<NavAgent*> agents_;
};

}  // namespace engine
