#include "engine/nav/nav_world.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"

namespace engine {

namespace {

// The twelve triangles of a collider's box, each wound so that its normal points out of the box
// (Recast tells walkable faces by their normal).
void add_box(const ColliderGeometry& g, std::vector<Vec3>& verts, std::vector<int>& tris) {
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
            if (glm::dot(n, outward) < 0) std::swap(b, c);
            tris.insert(tris.end(), {a, b, c});
        }
    }
}

}  // namespace

NavWorld::NavWorld(Engine& engine) : engine_(engine) {}

NavWorld::~NavWorld() = default;

bool NavWorld::rebuild() {
    built_ = true;
    straight_noted_ = false;
    ++generation_;
    mesh_.reset();
    std::vector<Vec3> verts;
    std::vector<int> tris;
    engine_.visit_objects([&](SceneObject& o) {
        if (!o.active_in_hierarchy()) return true;
        for (Collider* c : o.get_components<Collider>()) {
            if (!c->is_live() || c->is_trigger || c->attached_rigidbody()) continue;
            if (o.get_component_in_parent<NavAgent>()) continue;
            const ColliderGeometry g = c->geometry();
            if (!g.degenerate()) add_box(g, verts, tris);
        }
        return true;
    });
    if (tris.empty()) {
        log_message("nav mesh: the scene has no static colliders to walk on");
        return false;
    }
    std::string error;
    mesh_ = NavMesh::build(verts, tris, settings, error);
    if (!mesh_) {
        log_warning("nav mesh: " + error);
        return false;
    }
    return true;
}

std::optional<Vec3> NavWorld::sample_position(const Vec3& p, float max_distance) const {
    if (!mesh_ || !(max_distance > 0)) return std::nullopt;
    auto found = mesh_->nearest_point(p, Vec3(max_distance));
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
    rebuild();
}

void NavWorld::after_update() {
    if (agents_.empty()) return;
    if (!built_) rebuild();
    const float dt = engine_.clock().delta;
    // Walking runs no game code, so the list cannot change under the loop.
    for (NavAgent* a : agents_)
        if (a->is_live()) a->walk(*this, dt);
}

}  // namespace engine
