/*
 * Walks an object toward a destination over a Detour navigation mesh, or in a straight line when
 * there is no mesh or the agent stands off it. The agent is first placed on a polygon, then a path
 * is planned from there into a corridor, and each walk moves along the corridor's corners and
 * writes the transform. That order matters, because planning starts from the corridor's first
 * polygon. A new destination is planned at once when possible and otherwise left pending for the
 * next walk. Positions here are at mesh level: base_offset is subtracted when the transform is
 * read and added when it is written.
 */
#include "engine/nav/nav_agent.h"

#include <DetourCommon.h>
#include <DetourPathCorridor.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/nav/nav_mesh_detail.h"
#include "engine/nav/nav_world.h"

namespace engine {

namespace {

// Sizes both the corridor and the array findPath() fills; a path that fills it completely counts
// as cut short.
constexpr int kMaxPathPolys = 512;
// Walking heads for the first corner only; the others let it measure the way left once the target
// is near.
constexpr int kWalkCorners = 4;
constexpr int kMeasureCorners = 64;
// Detour searches this far to each side of the point, so an agent 8 units above the mesh is not
// found while a destination at that height is.
const Vec3 kAgentExtents{2, 4, 2};         // how far off the mesh an agent may stand
const Vec3 kDestinationExtents{5, 10, 5};  // and a destination may lie

}  // namespace

struct NavAgent::State {
    dtPathCorridor corridor;
    // When this differs from the world's generation, the polygon references in the corridor belong
    // to an earlier mesh and must not be used.
    uint64_t generation = 0;  // of the mesh the corridor lies on
    bool on_mesh = false;
    bool path_valid = false;
    bool need_plan = false;
    bool truncated = false;  // the path ran out of polygons before the destination
    bool has_written = false;
    // walk() compares the object's position with this to notice that something else moved it.
    Vec3 written{0, 0, 0};  // where this agent last put its object (on the mesh)
    Vec3 planned_for{0, 0, 0};
    // This and the next flag are never cleared, so each warning is logged once per agent.
    bool warned_off_mesh = false;
    bool warned_unreachable = false;
    // The corners ahead, as last found: they stand while the agent walks straight at the first one
    // inside the same corridor. -1: to be found again.
    int corner_count = -1;
    // The way it last turned to face and the rotation that gave: while it walks on the same way and
    // nothing else turned it, it already faces it.
    Vec3 faced{0, 0, 0};
    // Counts only while `faced` is non-zero: a zero vector gives a dot product of 0, so face()
    // does not skip the turn.
    Quat faced_rotation{1, 0, 0, 0};
    float corners[kWalkCorners * 3] = {};
    unsigned char corner_flags[kWalkCorners] = {};
    State() { corridor.init(kMaxPathPolys); }
};

NavAgent::NavAgent() : state_(std::make_unique<State>()) {}
// Defined here because unique_ptr needs the complete State type to destroy it.
NavAgent::~NavAgent() = default;

// Puts the corridor on the polygon nearest the agent. This discards the path, so an agent with a
// destination is marked for planning. An agent found off the mesh is tried again on its next walk
// and can join the mesh later.
bool NavAgent::sync_to_mesh(NavWorld& world) {
    State& st = *state_;
    st.path_valid = false;
    st.need_plan = has_destination_;
    const NavMesh* mesh = world.mesh();
    st.on_mesh = false;
    if (!mesh) return false;
    st.generation = world.generation();
    NavMesh::Detail& d = mesh->detail();
    Vec3 pos = transform().position();
    pos.y -= base_offset;
    dtPolyRef ref = 0;
    Vec3 nearest;
    d.query->findNearestPoly(&pos.x, &kAgentExtents.x, &d.filter, &ref, &nearest.x);
    if (!ref) {
        if (!st.warned_off_mesh) {
            st.warned_off_mesh = true;
            log_warning("'" + object().path() + "': the nav agent is not on the nav mesh; it walks straight");
        }
        return false;
    }
    // Starts from the snapped point, not the object's own position; corners found for the old
    // corridor no longer apply.
    st.corridor.reset(ref, &nearest.x);
    st.corner_count = -1;
    st.on_mesh = true;
    return true;
}

// Returns false when the agent is off the mesh, no polygon lies near the destination or the search
// fails. The request is cleared first, so a failed search is not repeated every frame.
bool NavAgent::plan(NavWorld& world) {
    State& st = *state_;
    st.need_plan = false;
    st.path_valid = false;
    st.truncated = false;
    st.planned_for = destination_;
    if (!st.on_mesh || !world.mesh()) return false;
    NavMesh::Detail& d = world.mesh()->detail();
    dtPolyRef end = 0;
    Vec3 target;
    d.query->findNearestPoly(&destination_.x, &kDestinationExtents.x, &d.filter, &end, &target.x);
    dtPolyRef path[kMaxPathPolys];
    int n = 0;
    if (end) {
        const dtStatus s = d.query->findPath(st.corridor.getFirstPoly(), end, st.corridor.getPos(), &target.x,
                                             &d.filter, path, &n, kMaxPathPolys);
        if (dtStatusFailed(s)) n = 0;
    }
    if (n == 0) {
        if (!st.warned_unreachable) {
            st.warned_unreachable = true;
            log_warning("'" + object().path() + "': the nav agent's destination is off the nav mesh");
        }
        return false;
    }
    if (path[n - 1] != end) {
        // Unreachable: walk to the nearest point that can be reached.
        d.query->closestPointOnPoly(path[n - 1], &target.x, &target.x, nullptr);
        // Tells a full buffer from blocked ground: 512 polygons mean the way may go on, and walk()
        // plans again on arrival; a path that stops after 40 ends where the agent can get no
        // farther.
        st.truncated = n == kMaxPathPolys;
    }
    st.corridor.setCorridor(&target.x, path, n);
    st.corner_count = -1;
    st.path_valid = true;
    return true;
}

bool NavAgent::set_destination(const Vec3& destination) {
    State& st = *state_;
    const bool same = has_destination_ && destination == destination_;
    destination_ = destination;
    has_destination_ = true;
    // Setting the same destination every frame costs nothing while a path stands or is pending,
    // and does not restart an agent that has arrived.
    if (same && (st.path_valid || st.need_plan)) return true;
    arrived_ = false;
    st.need_plan = true;
    if (!is_live()) return true;  // planned when it next walks
    NavWorld& world = engine().module<NavWorld>();
    if (!world.mesh()) return true;  // walks straight
    if (!st.on_mesh || st.generation != world.generation()) sync_to_mesh(world);
    // Off the mesh the agent still walks, in a straight line, so this counts as success.
    if (!st.on_mesh) return true;
    return plan(world);
}

// The place on the mesh is kept, so the next destination can be planned from it.
void NavAgent::reset_path() {
    has_destination_ = false;
    arrived_ = false;
    state_->path_valid = false;
    state_->need_plan = false;
}

bool NavAgent::has_path() const {
    if (!has_destination_ || arrived_) return false;
    const auto* world = engine().find_module<NavWorld>();
    // A straight walk needs no plan, so having a destination not yet reached is enough.
    if (!world || !world->mesh() || !state_->on_mesh) return true;  // the straight line
    return state_->path_valid || state_->need_plan;
}

bool NavAgent::on_nav_mesh() const {
    const auto* world = engine().find_module<NavWorld>();
    return world && world->mesh() && state_->on_mesh && state_->generation == world->generation();
}

// Measured along the path when there is one, else as a straight line. For an unreachable
// destination it runs to the nearest reachable point. The stopping distance is not subtracted.
float NavAgent::remaining_distance() const {
    if (!has_destination_) return 0;
    Vec3 pos = transform().position();
    pos.y -= base_offset;
    const auto* world = engine().find_module<NavWorld>();
    State& st = *state_;
    if (!world || !world->mesh() || !on_nav_mesh() || !st.path_valid) return distance(pos, destination_);
    NavMesh::Detail& d = world->mesh()->detail();
    float verts[kMeasureCorners * 3];
    unsigned char flags[kMeasureCorners];
    dtPolyRef polys[kMeasureCorners];
    const int n = st.corridor.findCorners(verts, flags, polys, kMeasureCorners, d.query, &d.filter);
    Vec3 at(st.corridor.getPos()[0], st.corridor.getPos()[1], st.corridor.getPos()[2]);
    float total = 0;
    for (int i = 0; i < n; ++i) {
        const Vec3 c(verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]);
        total += distance(at, c);
        at = c;
    }
    // Without the end flag the path goes on past the corners found. The rest is added as a
    // straight line, so the result can come out short.
    if (n > 0 && !(flags[n - 1] & DT_STRAIGHTPATH_END)) {
        const float* t = st.corridor.getTarget();
        total += distance(at, Vec3(t[0], t[1], t[2]));
    }
    return total;
}

// The object goes exactly where asked, without snapping. False means there is a mesh but no
// polygon near that point.
bool NavAgent::warp(const Vec3& position) {
    State& st = *state_;
    transform().set_position(position + Vec3(0, base_offset, 0));
    // Recorded so that the next walk does not take the warp for a move by other code.
    st.written = position;
    st.has_written = true;
    arrived_ = false;
    if (!is_live()) {
        st.on_mesh = false;
        return true;
    }
    NavWorld& world = engine().module<NavWorld>();
    if (!world.mesh()) return true;
    if (!sync_to_mesh(world)) return false;
    if (has_destination_) plan(world);
    return true;
}

void NavAgent::face(const Vec3& direction, float dt) {
    if (!update_rotation) return;
    // Height is dropped so that walking up a slope does not tilt the object.
    const Vec3 flat{direction.x, 0, direction.z};
    const float len = glm::length(flat);
    if (len < 1.0e-5f) return;
    Transform& t = transform();
    State& st = *state_;
    const Vec3 way = flat / len;
    // Both tests are needed: the same direction alone would miss a rotation changed by other code.
    if (glm::dot(way, st.faced) > 0.9999999f && t.rotation() == st.faced_rotation) return;
    const Quat target = look_rotation(flat);
    // The last argument is this call's limit: 120 degrees a second at a dt of 0.02 allows 2.4
    // degrees.
    const Quat turned = rotate_towards(t.rotation(), target, angular_speed * dt);
    t.set_rotation(turned);
    // Remembered only once it has come round: until then it keeps turning.
    st.faced = turned == target ? way : Vec3(0);
    st.faced_rotation = t.rotation();
}

void NavAgent::walk_straight(NavWorld& world, Vec3& pos, float budget) {
    if (!world.mesh()) world.note_walking_straight();
    const Vec3 to = destination_ - pos;
    // Ten units away with a stopping distance of 2 leaves 8 to walk, and the min below keeps a
    // long frame from overshooting that.
    const float left = glm::length(to) - stopping_distance;
    if (left <= 1.0e-4f) {
        arrived_ = true;
        return;
    }
    pos += to / glm::length(to) * std::min(budget, left);
}

void NavAgent::walk(NavWorld& world, float dt) {
    // Cleared first, so every early return below reports an agent standing still.
    velocity_ = Vec3(0);
    if (!has_destination_ || world.building()) return;  // the mesh is on its way: wait for it
    State& st = *state_;
    Transform& t = transform();
    Vec3 pos = t.position();
    pos.y -= base_offset;
    const bool moved_by_script = st.has_written && distance(pos, st.written) > 1.0e-4f;
    const NavMesh* mesh = world.mesh();
    if (mesh) {
        // Syncing requests a plan, which the next test carries out. An agent pushed away after
        // arriving therefore sets off for its destination again.
        if (!st.on_mesh || moved_by_script || st.generation != world.generation()) sync_to_mesh(world);
        if (st.on_mesh && (st.need_plan || (arrived_ && st.truncated))) {
            arrived_ = false;
            plan(world);
        }
    }
    // Tested after planning, so a stopped agent still keeps its path up to date. It also keeps dt
    // above zero for the velocity division below.
    if (is_stopped || dt <= 0 || speed <= 0 || arrived_) return;

    const Vec3 start = pos;
    float budget = speed * dt;
    if (mesh && st.on_mesh) {
        // On the mesh but without a path the agent waits; it does not fall back to a straight
        // line.
        if (!st.path_valid) return;
        NavMesh::Detail& d = mesh->detail();
        dtPolyRef polys[kWalkCorners];
        const float* verts = st.corners;
        const unsigned char* flags = st.corner_flags;
        // A frame's walk may turn a few corners.
        for (int turn = 0; turn < 8 && budget > 1.0e-6f; ++turn) {
            if (st.corner_count < 0)
                st.corner_count = st.corridor.findCorners(st.corners, st.corner_flags, polys, kWalkCorners,
                                                          d.query, &d.filter);
            const int n = st.corner_count;
            const float* p = st.corridor.getPos();
            const Vec3 at(p[0], p[1], p[2]);
            // findCorners() drops corners the agent practically stands on, so none left means it
            // is at the target.
            if (n == 0) {
                arrived_ = true;
                break;
            }
            float step = budget;
            // The stopping distance runs along the path, so it applies only once the target is
            // among the corners. Legs of 3 and 1.5 with a stopping distance of 1 leave 3.5 to
            // walk.
            if (flags[n - 1] & DT_STRAIGHTPATH_END) {
                float left = 0;
                Vec3 from = at;
                for (int i = 0; i < n; ++i) {
                    const Vec3 c(verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]);
                    left += distance(from, c);
                    from = c;
                }
                if (left - stopping_distance <= 1.0e-4f) {
                    arrived_ = true;
                    break;
                }
                step = std::min(step, left - stopping_distance);
            }
            const Vec3 corner(verts[0], verts[1], verts[2]);
            const float to_corner = distance(at, corner);
            // A step ends at the corner at most, and the next turn of the loop spends the rest:
            // with 0.5 to walk and a corner 0.2 away, 0.3 goes toward the following one.
            step = std::min(step, to_corner);
            const Vec3 next = to_corner > 0 ? at + (corner - at) * (step / to_corner) : corner;
            const dtPolyRef first = st.corridor.getFirstPoly();
            const int count = st.corridor.getPathCount();
            // Detour keeps the move on the mesh surface and updates the corridor's polygons, so
            // the agent may end up somewhere other than `next`.
            st.corridor.movePosition(&next.x, d.query, &d.filter);
            budget -= step;
            const float* moved = st.corridor.getPos();
            const bool reached = step >= to_corner - 1.0e-6f;
            // The cached corners hold only while the agent advances straight inside an unchanged
            // corridor. Reaching the corner, a different polygon list or a sideways slip of more
            // than 0.0001 units means finding them again.
            if (reached || st.corridor.getFirstPoly() != first || st.corridor.getPathCount() != count ||
                dtVdist2DSqr(moved, &next.x) > 1.0e-8f)
                st.corner_count = -1;
            if (!reached) break;
        }
        // Taken from the corridor, so an object standing slightly off the mesh is set down on it.
        const float* p = st.corridor.getPos();
        pos = Vec3(p[0], p[1], p[2]);
    } else {
        walk_straight(world, pos, budget);
    }
    if (pos == start) return;
    t.set_position(pos + Vec3(0, base_offset, 0));
    st.written = pos;
    st.has_written = true;
    // Comes from the distance really covered, so it falls below `speed` when the agent is held
    // back or stops partway through the frame.
    velocity_ = (pos - start) / dt;
    face(pos - start, dt);
}

void NavAgent::on_enable() {
    engine().module<NavWorld>().add_agent(*this);
    state_->on_mesh = false;  // where it stands now is found again on its next walk
}

void NavAgent::on_disable() {
    // Unlike enabling, this copes with the module being absent.
    if (auto* w = engine().find_module<NavWorld>()) w->remove_agent(*this);
}

ENGINE_COMPONENT(NavAgent, "NavAgent") {
    t.field("speed", &NavAgent::speed).doc("walking speed, units a second");
    t.field("angular_speed", &NavAgent::angular_speed).doc("degrees a second, turning toward where it walks");
    t.field("stopping_distance", &NavAgent::stopping_distance).doc("how near its destination it stops");
    t.field("base_offset", &NavAgent::base_offset)
        .doc("height of the object above the nav mesh it stands on");
    t.field("update_rotation", &NavAgent::update_rotation).doc("it turns to face where it walks");
    t.field("is_stopped", &NavAgent::is_stopped).doc("it stands still");
    t.method("reset_path", &NavAgent::reset_path);
}

}  // namespace engine
