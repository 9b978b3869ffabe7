#pragma once
// Navigation for one engine: the nav mesh of the running scene and the agents walking on it.
//
// The mesh is made when a scene loads, from every static, non-trigger collider that is live (no
// rigid body above it and no nav agent on it): boxes as they are, spheres and capsules as their
// boxes. rebuild() makes it again from the objects as they stand. An engine that starts using
// navigation after its scene loaded (objects made in code) makes it on the first frame with agents.
// A collider reaching beyond NavMesh::max_coordinate from the origin is left out, with a warning.
//
// Made means: taken from the nav mesh cache when the same geometry was built before (this run, an
// earlier one or the bake of the shipped levels, see nav_cache.h and nav_baked.h), else built.
// Headless, the build runs at once, so a seed replays exactly; in a window the automatic builds (and
// refresh()) run on a worker thread and the agents stand still until the mesh lands, so no frame of
// play waits for it. A build without threads (the browser's) builds at once everywhere.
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
struct ColliderGeometry;

// Adds a collider's box to a nav mesh's input triangles, as the mesh of a scene is built from them.
void add_collider_box(const ColliderGeometry& g, std::vector<Vec3>& verts, std::vector<int>& tris);

class NavWorld : public EngineModule {
  public:
    explicit NavWorld(Engine& engine);
    ~NavWorld() override;
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    NavMeshSettings settings;
    // Automatic builds on a worker thread (on in a window where threads exist, off headless).
    bool build_in_background = false;
    // Whether this build can run a worker thread at all.
    static bool threads_available();

    // Makes the mesh now (cache or build). False (and logged) when the scene has nothing to walk on;
    // agents then walk straight.
    bool rebuild();
    // Makes the mesh again after the level's geometry changed, as a scene load does: from the cache at
    // once, else built in the background when build_in_background is on. False as rebuild().
    bool refresh();
    const NavMesh* mesh() const { return mesh_.get(); }
    // A background build is under way: agents wait for it.
    bool building() const { return job_ != nullptr; }
    // Waits for a background build and puts its mesh in place.
    void finish_building();
    // Bumped whenever the mesh changes, so agents know their paths are stale.
    uint64_t generation() const { return generation_; }
    // Where the last mesh came from: true from the cache, false built.
    bool from_cache() const { return from_cache_; }

    std::optional<Vec3> sample_position(const Vec3& p, float max_distance) const;
    std::vector<Vec3> find_path(const Vec3& from, const Vec3& to) const;

    void add_agent(NavAgent& agent);
    void remove_agent(NavAgent& agent);
    // Logged once per mesh state, not once per agent.
    void note_walking_straight();

    void after_update() override;
    void scene_loaded(const SceneInfo&) override;

    struct Job;

  private:
    // Gathers the geometry and makes the mesh: at once, or (`background`) on a worker thread.
    bool make(bool background);
    void install(std::unique_ptr<NavMesh> mesh, bool cached);
    void collect_finished_jobs();

    Engine& engine_;
    std::unique_ptr<NavMesh> mesh_;
    uint64_t generation_ = 0;
    bool built_ = false;
    bool straight_noted_ = false;
    bool from_cache_ = false;
    std::vector<NavAgent*> agents_;
    std::unique_ptr<Job> job_;
    std::vector<std::unique_ptr<Job>> abandoned_;  // replaced before they finished; joined when done
};

}  // namespace engine
