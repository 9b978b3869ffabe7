/*
 * Gathers the boxes of the scene's static colliders into one triangle list and turns it into a nav
 * mesh, taken from the cache when the key matches and built otherwise. Scene loads, rebuild(),
 * refresh() and a first frame with agents before any build go through make(), which drops the old
 * mesh first. A background build lives in a Job that after_update() polls; finish_building() joins
 * its thread before the mesh is installed. The generation counter tells agents when their paths
 * went stale. Agents are walked after the polling, so a mesh that has just landed serves them in
 * the same frame.
 */
#include "engine/nav/nav_world.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_cache.h"
#include "engine/physics/collider.h"

namespace engine {

// The twelve triangles of a collider's box, each wound so that its normal points out of the box
// (Recast tells walkable faces by their normal).
void add_collider_box(const ColliderGeometry& g, std::vector<Vec3>& verts, std::vector<int>& tris) {
    const int base = static_cast<int>(verts.size());
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner{(i & 1) ? g.half_extents.x : -g.half_extents.x,
                          (i & 2) ? g.half_extents.y : -g.half_extents.y,
                          (i & 4) ? g.half_extents.z : -g.half_extents.z};
        verts.push_back(g.position + g.rotation * corner);
    }
    // Each face: the four corners sharing one coordinate, in cyclic order.
    static const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                    {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (int f = 0; f < 6; ++f) {
        const int* q = faces[f];
        Vec3 face_center(0);
        for (int k = 0; k < 4; ++k) face_center += verts[static_cast<size_t>(base + q[k])];
        const Vec3 outward = face_center * 0.25f - g.position;
        static const int halves[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& h : halves) {
            int a = base + q[h[0]], b = base + q[h[1]], c = base + q[h[2]];
            const Vec3 n = glm::cross(verts[static_cast<size_t>(b)] - verts[static_cast<size_t>(a)],
                                      verts[static_cast<size_t>(c)] - verts[static_cast<size_t>(a)]);
            // The table's order alone does not fix the winding. With half extents of 1 and no
            // rotation, corners 0, 2, 6 of the -x face give n = (4, 0, 0) against outward (-1, 0,
            // 0), a dot of -4, so b and c swap; on the +x face 1, 3, 7 stay.
            if (glm::dot(n, outward) < 0) std::swap(b, c);
            tris.insert(tris.end(), {a, b, c});
        }
    }
}

namespace {

// Every corner of the box within reach of the grid (and a number).
bool within_bounds(const ColliderGeometry& g) {
    const float limit = NavMesh::max_coordinate;
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner{(i & 1) ? g.half_extents.x : -g.half_extents.x,
                          (i & 2) ? g.half_extents.y : -g.half_extents.y,
                          (i & 4) ? g.half_extents.z : -g.half_extents.z};
        const Vec3 p = g.position + g.rotation * corner;
        // Written as a negated <= because comparisons with NaN are false: a NaN corner fails here,
        // where a plain > test would let it through.
        if (!(std::abs(p.x) <= limit && std::abs(p.y) <= limit && std::abs(p.z) <= limit)) return false;
    }
    return true;
}

}  // namespace

// One build's input, result and thread. The worker writes mesh and error, and the owner reads them
// after joining. The destructor joins too, so the data outlives the worker, but destroying an
// unfinished job blocks until its build ends.
struct NavWorld::Job {
    std::vector<Vec3> verts;
    std::vector<int> tris;
    NavMeshSettings settings;
    uint64_t key = 0;
    std::unique_ptr<NavMesh> mesh;
    std::string error;
    std::atomic<bool> done{false};
    std::thread thread;
    ~Job() {
        if (thread.joinable()) thread.join();
    }
};

NavWorld::NavWorld(Engine& engine) : engine_(engine) {
    build_in_background = !engine.headless() && threads_available();
}

NavWorld::~NavWorld() = default;

bool NavWorld::threads_available() {
    return platform::has_threads;
}

bool NavWorld::rebuild() {
    return make(false);
}

bool NavWorld::refresh() {
    return make(build_in_background);
}

bool NavWorld::make(bool background) {
    // Set before anything can fail, so a scene with nothing to walk on is not gathered again on
    // every frame by after_update().
    built_ = true;
    straight_noted_ = false;
    ++generation_;
    mesh_.reset();
    // Parked rather than destroyed, since the destructor would wait here for the old build.
    if (job_) abandoned_.push_back(std::move(job_));
    auto job = std::make_unique<Job>();
    job->settings = settings;
    // In scene order, so that the same level gives the same mesh (and cache key) every time.
    for (Collider* c : engine_.find_objects_of_type<Collider>()) {
        if (!c->is_live() || c->is_trigger || c->attached_rigidbody()) continue;
        SceneObject& o = c->object();
        if (o.get_component_in_parent<NavAgent>()) continue;
        const ColliderGeometry g = c->geometry();
        if (g.degenerate()) continue;
        if (!within_bounds(g)) {
            log_warning("nav mesh: '" + o.path() + "' reaches beyond " +
                        std::to_string(static_cast<int>(NavMesh::max_coordinate)) +
                        " units from the origin; it is left out of the nav mesh");
            continue;
        }
        add_collider_box(g, job->verts, job->tris);
    }
    if (job->tris.empty()) {
        log_message("nav mesh: the scene has no static colliders to walk on");
        return false;
    }
    job->key = nav_cache::key_of(job->verts, job->tris, settings);
    std::string note;
    if (auto cached = nav_cache::find(job->key, settings, note)) {
        install(std::move(cached), true);
        return true;
    }
    if (!note.empty())
        log_warning("nav mesh: the cached mesh is not used, it is " + note + "; building anew");
    if (background && threads_available()) {
        Job* j = job.get();
        // The worker uses the raw pointer, which stays good when job moves into job_ because the
        // Job itself does not move. It reads the job's own copy of the settings, so later changes
        // to the public ones do not reach it.
        j->thread = std::thread([j] {
            j->mesh = NavMesh::build(j->verts, j->tris, j->settings, j->error);
            if (j->mesh) nav_cache::store(j->key, *j->mesh);
            j->done = true;
        });
        job_ = std::move(job);
        return true;
    }
    mesh_ = NavMesh::build(job->verts, job->tris, settings, job->error);
    if (!mesh_) {
        log_warning("nav mesh: " + job->error);
        return false;
    }
    nav_cache::store(job->key, *mesh_);
    from_cache_ = false;
    return true;
}

void NavWorld::install(std::unique_ptr<NavMesh> mesh, bool cached) {
    mesh_ = std::move(mesh);
    from_cache_ = cached;
    straight_noted_ = false;
    // A background build bumps the counter twice, in make() and here: 4 becomes 5 when the old
    // mesh goes and 6 when the new one lands.
    ++generation_;
}

void NavWorld::finish_building() {
    if (!job_) return;
    std::unique_ptr<Job> job = std::move(job_);
    job->thread.join();
    if (job->mesh)
        install(std::move(job->mesh), false);
    else
        log_warning("nav mesh: " + job->error);
}

void NavWorld::collect_finished_jobs() {
    // Jobs go once they are done, so the join in their destructor hardly waits; their meshes are
    // dropped.
    std::erase_if(abandoned_, [](const std::unique_ptr<Job>& j) { return j->done.load(); });
    if (job_ && job_->done) finish_building();
}

std::optional<Vec3> NavWorld::sample_position(const Vec3& p, float max_distance) const {
    if (!mesh_ || !(max_distance > 0)) return std::nullopt;
    auto found = mesh_->nearest_point(p, Vec3(max_distance));
    // The search box reaches farther at its corners than max_distance: with 2, a point offset by
    // (2, 2, 0) is in the box but 2.83 away and is refused.
    if (found && distance(*found, p) > max_distance) return std::nullopt;
    return found;
}

std::vector<Vec3> NavWorld::find_path(const Vec3& from, const Vec3& to) const {
    return mesh_ ? mesh_->find_path(from, to) : std::vector<Vec3>{};
}

void NavWorld::add_agent(NavAgent& agent) {
    if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
}

void NavWorld::remove_agent(NavAgent& agent) {
    std::erase(agents_, &agent);
}

void NavWorld::note_walking_straight() {
    if (straight_noted_) return;
    straight_noted_ = true;
    log_message("nav mesh: none for this scene; agents walk straight to their destinations");
}

void NavWorld::scene_loaded(const SceneInfo&) {
    make(build_in_background);
}

void NavWorld::after_update() {
    if (job_ || !abandoned_.empty()) collect_finished_jobs();
    if (agents_.empty()) return;
    if (!built_) make(build_in_background);
    const float dt = engine_.clock().delta;
    // Walking runs no game code, so the list cannot change under the loop.
    for (NavAgent* a : agents_)
        if (a->is_live()) a->walk(*this, dt);
}

}  // namespace engine
