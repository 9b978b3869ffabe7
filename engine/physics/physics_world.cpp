#include "engine/physics/physics_world.h"

#include "engine/core/guarded.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

namespace {

// Broadphase groups: which kinds of collision objects are ever paired. Static solids pair with
// dynamic bodies and triggers only; kinematic bodies do not meet static ones.
constexpr int kStatic = 1 << 0;
constexpr int kDynamic = 1 << 1;
constexpr int kKinematic = 1 << 2;
constexpr int kTrigger = 1 << 3;
constexpr int kQuery = 1 << 4;
constexpr int kAll = kStatic | kDynamic | kKinematic | kTrigger | kQuery;

// A pair starts touching when Bullet has a point this close; it keeps touching while Bullet keeps any
// point for it (up to its breaking threshold), so resting surfaces do not flicker in and out.
constexpr float kContactOffset = 0.01f;
constexpr float kMaxRayLength = 1.0e5f;
constexpr float kRadToDeg = 57.29577951308232f;
constexpr float kDegToRad = 0.017453292519943295f;

btVector3 bt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
Vec3 vec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion bt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
Quat quat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
btTransform make_pose(const Vec3& p, const Quat& r) {
    return btTransform(bt(glm::normalize(r)), bt(p));
}
bool same_pose(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis() == b.getBasis();
}
bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Exposes the contacts Bullet invents ahead of a fast body, which are not real touches.
class DynamicsWorld : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // Sorted, for a binary search.
    void predictive(std::vector<const btPersistentManifold*>& out) const {
        out.clear();
        for (int i = 0; i < m_predictiveManifolds.size(); ++i) out.push_back(m_predictiveManifolds[i]);
        std::sort(out.begin(), out.end());
    }
};

// Bullet's pair cache looks through every pair when a collision object leaves the world; this one
// also keeps each proxy's partners, so a removal touches only the pairs of the one leaving.
class IndexedPairCache : public btHashedOverlappingPairCache {
  public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override {
        const int before = getNumOverlappingPairs();
        btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
        if (pair && getNumOverlappingPairs() > before) {
            partners_[a].push_back(b);
            partners_[b].push_back(a);
        }
        return pair;
    }
    void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b,
                                btDispatcher* dispatcher) override {
        const int before = getNumOverlappingPairs();
        void* data = btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
        if (getNumOverlappingPairs() < before) {
            unlink(a, b);
            unlink(b, a);
        }
        return data;
    }
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        auto it = partners_.find(proxy);
        if (it == partners_.end()) return;
        for (btBroadphaseProxy* other : it->second)
            if (btBroadphasePair* pair = findPair(proxy, other)) cleanOverlappingPair(*pair, dispatcher);
    }
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        auto it = partners_.find(proxy);
        if (it == partners_.end()) return;
        const std::vector<btBroadphaseProxy*> others = std::move(it->second);
        partners_.erase(it);
        for (btBroadphaseProxy* other : others) removeOverlappingPair(proxy, other, dispatcher);
    }

  private:
    void unlink(btBroadphaseProxy* from, btBroadphaseProxy* other) {
        auto it = partners_.find(from);
        if (it == partners_.end()) return;
        std::vector<btBroadphaseProxy*>& list = it->second;
        if (auto at = std::find(list.begin(), list.end(), other); at != list.end()) {
            *at = list.back();
            list.pop_back();
        }
        if (list.empty()) partners_.erase(it);
    }
    std::unordered_map<btBroadphaseProxy*, std::vector<btBroadphaseProxy*>> partners_;
};

// Bullet files every new proxy as moving and moves it to its tree of resting proxies two steps later,
// where it is inserted again; meanwhile the step searches it against the resting tree. Static solids
// go straight into the resting tree instead, so switching one on costs its insertion and nothing in
// the steps after. Their partners (dynamic bodies, triggers) are always among the moving proxies, so
// the step's moving-against-resting search finds their pairs as before.
class Broadphase : public btDbvtBroadphase {
  public:
    using btDbvtBroadphase::btDbvtBroadphase;
    btBroadphaseProxy* createProxy(const btVector3& lo, const btVector3& hi, int shape_type, void* user,
                                   int group, int mask, btDispatcher* dispatcher) override {
        if (group != kStatic || !m_deferedcollide)
            return btDbvtBroadphase::createProxy(lo, hi, shape_type, user, group, mask, dispatcher);
        auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16)) btDbvtProxy(lo, hi, user, group, mask);
        proxy->stage = STAGECOUNT;
        proxy->m_uniqueId = ++m_gid;
        proxy->leaf = m_sets[FIXED_SET].insert(btDbvtVolume::FromMM(lo, hi), proxy);
        btDbvtProxy*& resting = m_stageRoots[STAGECOUNT];
        proxy->links[0] = nullptr;
        proxy->links[1] = resting;
        if (resting) resting->links[0] = proxy;
        resting = proxy;
        return proxy;
    }
};

enum class Place { none, own, member };

struct BodySlot;

struct ShapeKey {
    ColliderShape shape = ColliderShape::box;
    float a = 0, b = 0, c = 0;
    bool operator==(const ShapeKey&) const = default;
};

// What a collider's placement is computed from: a transform's local pose.
struct LocalPose {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    bool operator==(const LocalPose&) const = default;
};

LocalPose local_pose(const Transform& t) {
    return {t.local_position, t.local_rotation, t.local_scale};
}

// The collider's own fields that its geometry reads.
std::array<float, 6> shape_fields(const Collider& c) {
    std::array<float, 6> f{c.center.x, c.center.y, c.center.z, 0, 0, 0};
    switch (c.shape()) {
        case ColliderShape::box: {
            const Vec3& size = static_cast<const BoxCollider&>(c).size;
            f[3] = size.x, f[4] = size.y, f[5] = size.z;
            break;
        }
        case ColliderShape::sphere:
            f[3] = static_cast<const SphereCollider&>(c).radius;
            break;
        case ColliderShape::capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            f[3] = cap.radius, f[4] = cap.height, f[5] = static_cast<float>(cap.direction);
            break;
        }
    }
    return f;
}

struct ColliderSlot {
    Collider* collider = nullptr;
    uint64_t id = 0;
    std::unique_ptr<btCollisionShape> shape;
    ShapeKey key;
    Place place = Place::none;
    bool trigger = false;                             // as placed
    std::unique_ptr<btCollisionObject> own;           // Place::own: static solid or trigger
    btTransform placed = btTransform::getIdentity();  // own: world pose; member: pose in the body
    BodySlot* owner = nullptr;                        // the rigid body it belongs to, if any
    BodySlot* member_of = nullptr;                    // Place::member: the body whose shape it is part of
    std::vector<const Transform*> chain;              // ancestors when `owner` was found
    float inner = 0;                                  // inner radius of the placed shape
    // Inputs of the last full sync (own transform, then `chain`): while none changed, nothing needs
    // recomputing, which spares the static scenery and the bodies' members every step.
    std::vector<LocalPose> poses;
    std::array<float, 6> fields{};
    bool inputs_valid = false;
    bool layer_warned = false;
    bool resolve = false;  // its owner is to be looked for again (a body came or went above it)
    // Positions in the world's lists, so leaving any of them is a swap with the last entry.
    size_t index = 0;         // in Impl::colliders
    size_t member_index = 0;  // in member_of->members
    size_t owned_index = 0;   // in owner->owned
    // The colliders it overlaps (trigger) or touches (contact) after the last step.
    std::vector<ColliderSlot*> touching;
};

struct BodySlot {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;        // with none or several members
    btTransform offset = btTransform::getIdentity();  // body pose in the object's frame
    std::vector<ColliderSlot*> members;
    std::vector<ColliderSlot*> owned;  // colliders whose owner it is (members and triggers)
    size_t index = 0;                  // in Impl::bodies
    bool in_world = false;
    bool shape_dirty = true;
    bool queued = false;  // in Impl::dirty
    // As given to Bullet, to notice changes made by scripts.
    bool kinematic = false, gravity = true;
    float mass = 1, drag = 0, angular_drag = 0;
    float inner = 0;          // inner radius of its thinnest member, as of the last rebuild
    float ccd_threshold = 0;  // as given to Bullet
    btTransform written = btTransform::getIdentity();  // object pose after the last write-back
    btTransform before = btTransform::getIdentity();   // object pose going into the last step
    bool stepped = false;                              // `before` and `written` hold a step
    Vec3 given_velocity{0, 0, 0}, given_angular{0, 0, 0};
};

btTransform object_pose(const Transform& t) {
    return make_pose(t.position(), t.rotation());
}

// A collider's pose in its body's frame, from the local transforms in between: it stays exactly the
// same while the body moves, so a moving body is not rebuilt every step.
btTransform pose_in_body(const Collider& c, const Transform& body) {
    glm::mat4 m(1.0f);
    Quat r = kIdentity;
    for (const Transform* t = &c.transform(); t && t != &body; t = t->parent()) {
        m = glm::translate(glm::mat4(1.0f), t->local_position) * glm::mat4_cast(t->local_rotation) *
            glm::scale(glm::mat4(1.0f), t->local_scale) * m;
        r = t->local_rotation * r;
    }
    const Vec3 p = body.lossy_scale() * Vec3(m * Vec4(c.center, 1.0f));
    return make_pose(p, r);
}

ShapeKey key_of(const ColliderGeometry& g) {
    switch (g.shape) {
        case ColliderShape::box:
            return {g.shape, g.half_extents.x, g.half_extents.y, g.half_extents.z};
        case ColliderShape::sphere:
            return {g.shape, g.radius, 0, 0};
        case ColliderShape::capsule:
            return {g.shape, g.radius, g.height, static_cast<float>(g.axis)};
    }
    return {};
}

std::unique_ptr<btCollisionShape> make_shape(const ColliderGeometry& g) {
    switch (g.shape) {
        case ColliderShape::box:
            return std::make_unique<btBoxShape>(bt(g.half_extents));
        case ColliderShape::sphere:
            return std::make_unique<btSphereShape>(g.radius);
        case ColliderShape::capsule: {
            const float cylinder = std::max(0.0f, g.height - 2 * g.radius);
            if (g.axis == 0) return std::make_unique<btCapsuleShapeX>(g.radius, cylinder);
            if (g.axis == 2) return std::make_unique<btCapsuleShapeZ>(g.radius, cylinder);
            return std::make_unique<btCapsuleShape>(g.radius, cylinder);
        }
    }
    return nullptr;
}

// The radius of a sphere that fits inside the shape: how far the body may move in one step before
// it needs a swept test not to pass through thin walls.
float inner_radius(const ColliderGeometry& g) {
    if (g.shape == ColliderShape::box)
        return std::min({g.half_extents.x, g.half_extents.y, g.half_extents.z});
    return g.radius;
}

ColliderSlot* slot_of(const btCollisionObject* obj, int index) {
    const btCollisionShape* shape = obj->getCollisionShape();
    if (!shape) return nullptr;
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (index < 0 || index >= compound->getNumChildShapes()) return nullptr;
        shape = compound->getChildShape(index);
    }
    return static_cast<ColliderSlot*>(shape->getUserPointer());
}

const void* owner_key(const ColliderSlot& s) {
    return s.owner ? static_cast<const void*>(s.owner) : static_cast<const void*>(&s.collider->object());
}

bool is_dynamic(const ColliderSlot& s) {
    return s.place == Place::member && s.member_of && !s.member_of->kinematic;
}

using PairKey = std::pair<uint64_t, uint64_t>;

struct PairState {
    Ref<Collider> a, b;  // a has the lower id
    ColliderSlot* sa = nullptr;
    ColliderSlot* sb = nullptr;  // valid while the pair is listed: a removal unlists its pairs
};

enum class EventKind { trigger_enter, trigger_stay, trigger_exit, contact };

struct Event {
    EventKind kind;
    Ref<Collider> a, b;
    Ref<SceneObject> a_body, b_body;  // rigid-body objects that also hear about the collider
    Ref<Rigidbody> a_rb, b_rb;
    std::vector<ContactPoint> for_a, for_b;
};

Event make_event(EventKind kind, const ColliderSlot& a, const ColliderSlot& b) {
    Event e;
    e.kind = kind;
    e.a = Ref<Collider>(a.collider);
    e.b = Ref<Collider>(b.collider);
    if (a.owner) {
        e.a_rb = Ref<Rigidbody>(a.owner->rb);
        e.a_body = Ref<SceneObject>(&a.owner->rb->object());
    }
    if (b.owner) {
        e.b_rb = Ref<Rigidbody>(b.owner->rb);
        e.b_body = Ref<SceneObject>(&b.owner->rb->object());
    }
    return e;
}

}  // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    IndexedPairCache pairs;
    Broadphase broadphase{&pairs};
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<ColliderSlot>> colliders;
    std::vector<std::unique_ptr<BodySlot>> bodies;
    std::vector<BodySlot*> dirty;                              // bodies whose shape is to be rebuilt
    std::vector<std::unique_ptr<btCollisionShape>> graveyard;  // shapes a body may still point at
    std::map<PairKey, PairState> triggers;                     // overlapping after the last step
    std::map<PairKey, PairState> contacts;                     // touching after the last step
    float thinnest = std::numeric_limits<float>::infinity();   // see thinnest_solid()

    Impl() {
        world.setForceUpdateAllAabbs(false);
        // Pairs are found once a step, tree against tree, rather than each time a collider moves: a
        // crowd of nav agents moved every step would otherwise search the trees once each.
        broadphase.m_deferedcollide = true;
        // After a proxy comes to rest Bullet re-files 1 % of the resting tree's leaves every step for
        // a hundred steps: O(N) work a step whenever anything settles or a static collider is
        // switched on. One leaf a step is enough upkeep for a tree of scenery.
        broadphase.m_fupdates = 0;
    }
    ~Impl() {
        for (auto& b : bodies)
            if (b->in_world) world.removeRigidBody(b->body.get());
        for (auto& c : colliders)
            if (c->own) world.removeCollisionObject(c->own.get());
    }

    // Swap-and-pop removal from a list whose entries know their position in it.
    template <class T, class Index>
    static void unlist(std::vector<T*>& list, T* item, Index index) {
        const size_t i = item->*index;
        if (i + 1 < list.size()) {
            list[i] = list.back();
            list[i]->*index = i;
        }
        list.pop_back();
    }

    // Takes entry `i` out of a list of owned slots by moving the last one into its place.
    template <class T>
    static std::unique_ptr<T> take(std::vector<std::unique_ptr<T>>& list, size_t i) {
        std::unique_ptr<T> out = std::move(list[i]);
        if (i + 1 < list.size()) {
            list[i] = std::move(list.back());
            list[i]->index = i;
        }
        list.pop_back();
        return out;
    }

    void mark_dirty(BodySlot& b) {
        b.shape_dirty = true;
        if (!b.queued) {
            b.queued = true;
            dirty.push_back(&b);
        }
    }

    void rebuild_dirty() {
        for (size_t i = 0; i < dirty.size(); ++i) {
            BodySlot* b = dirty[i];
            b->queued = false;
            if (b->shape_dirty) rebuild(*b);
        }
        dirty.clear();
    }

    void set_owner(ColliderSlot& s, BodySlot* owner) {
        if (s.owner == owner) return;
        if (s.owner) unlist(s.owner->owned, &s, &ColliderSlot::owned_index);
        s.owner = owner;
        if (owner) {
            s.owned_index = owner->owned.size();
            owner->owned.push_back(&s);
        }
    }

    // A body came or went on `o`: the colliders on it and below it may belong elsewhere now.
    void mark_subtree(SceneObject& o) {
        for (Collider* c : o.get_components<Collider>())
            if (c->slot_) static_cast<ColliderSlot*>(c->slot_)->resolve = true;
        for (size_t i = 0; i < o.transform().child_count(); ++i)
            if (Transform* t = o.transform().child(i)) mark_subtree(t->object());
    }

    BodySlot* find_owner(const Collider& c) {
        for (SceneObject* o = &c.object(); o; o = o->parent())
            for (Rigidbody* rb : o->get_components<Rigidbody>())
                if (rb->slot_) return static_cast<BodySlot*>(rb->slot_);
        return nullptr;
    }

    static bool chain_changed(const ColliderSlot& s) {
        const Transform* t = s.collider->transform().parent();
        for (const Transform* expected : s.chain) {
            if (t != expected) return true;
            t = t->parent();
        }
        return t != nullptr;
    }

    static void take_chain(ColliderSlot& s) {
        s.chain.clear();
        for (const Transform* t = s.collider->transform().parent(); t; t = t->parent()) s.chain.push_back(t);
    }

    void detach(ColliderSlot& s) {
        s.inputs_valid = false;
        if (s.place == Place::own) {
            world.removeCollisionObject(s.own.get());
            s.own.reset();
        } else if (s.place == Place::member && s.member_of) {
            unlist(s.member_of->members, &s, &ColliderSlot::member_index);
            mark_dirty(*s.member_of);
        }
        s.member_of = nullptr;
        s.place = Place::none;
    }

    void attach(ColliderSlot& s, Place place, const ColliderGeometry& g) {
        s.place = place;
        if (place == Place::own) {
            s.own = std::make_unique<btCollisionObject>();
            s.own->setCollisionShape(s.shape.get());
            s.placed = make_pose(g.position, g.rotation);
            s.own->setWorldTransform(s.placed);
            int group = kStatic, mask = kDynamic | kTrigger | kQuery;
            if (s.trigger) {
                s.own->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
                group = kTrigger;
                mask = kAll;
            } else {
                s.own->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            }
            world.addCollisionObject(s.own.get(), group, mask);
            // Triggers stay awake so a trigger notices static colliders that are moved into it.
            s.own->forceActivationState(s.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        } else if (place == Place::member) {
            s.member_of = s.owner;
            s.placed = pose_in_body(*s.collider, s.owner->rb->transform());
            s.member_index = s.member_of->members.size();
            s.member_of->members.push_back(&s);
            mark_dirty(*s.member_of);
        }
    }

    // A member's place in its body does not depend on where the body is: from the body's transform
    // up, positions are left out, so a moving body's colliders are not recomputed every step.
    static LocalPose input_pose(const ColliderSlot& s, const Transform& t, bool& above_body) {
        if (s.place == Place::member && &t == &s.member_of->rb->transform()) above_body = true;
        LocalPose p = local_pose(t);
        if (above_body) p.position = Vec3(0);
        return p;
    }

    static bool inputs_unchanged(const ColliderSlot& s) {
        if (s.poses.size() != s.chain.size() + 1 || !(s.fields == shape_fields(*s.collider))) return false;
        bool above = false;
        if (!(s.poses[0] == input_pose(s, s.collider->transform(), above))) return false;
        for (size_t i = 0; i < s.chain.size(); ++i)
            if (!(s.poses[i + 1] == input_pose(s, *s.chain[i], above))) return false;
        return true;
    }

    static void record_inputs(ColliderSlot& s) {
        s.poses.clear();
        bool above = false;
        s.poses.push_back(input_pose(s, s.collider->transform(), above));
        for (const Transform* t : s.chain) s.poses.push_back(input_pose(s, *t, above));
        s.fields = shape_fields(*s.collider);
        s.inputs_valid = true;
    }

    // Brings one collider up to date with its component and transform.
    void sync_collider(ColliderSlot& s, bool resolve_owner) {
        Collider& c = *s.collider;
        if (!s.layer_warned && c.layer_bit() == 0) {
            s.layer_warned = true;
            log_warning("'" + c.object().path() + "': collider layer " + std::to_string(c.layer) +
                        " is outside 0..31; no layer mask selects it");
        }
        if (resolve_owner || s.resolve || chain_changed(s)) {
            s.resolve = false;
            set_owner(s, find_owner(c));
            take_chain(s);
            s.inputs_valid = false;
        }
        if (s.inputs_valid && c.is_trigger == s.trigger && inputs_unchanged(s)) return;
        const ColliderGeometry g = c.geometry();
        const Place want = g.degenerate()               ? Place::none
                           : (!c.is_trigger && s.owner) ? Place::member
                                                        : Place::own;
        const ShapeKey key = key_of(g);
        const bool new_shape = want != Place::none && (!s.shape || !(key == s.key));
        const bool replace = s.place != want || new_shape ||
                             (want == Place::own && c.is_trigger != s.trigger) ||
                             (want == Place::member && s.member_of != s.owner);
        if (replace) {
            detach(s);
            if (new_shape) {
                if (s.shape) graveyard.push_back(std::move(s.shape));
                s.shape = make_shape(g);
                s.shape->setUserPointer(&s);
                s.key = key;
            }
            s.trigger = c.is_trigger;
            s.inner = inner_radius(g);
            attach(s, want, g);
            record_inputs(s);
            return;
        }
        if (s.place == Place::own) {
            const btTransform pose = make_pose(g.position, g.rotation);
            if (!same_pose(pose, s.placed)) {
                s.placed = pose;
                s.own->setWorldTransform(pose);
                world.updateSingleAabb(s.own.get());
            }
        } else if (s.place == Place::member) {
            const btTransform local = pose_in_body(c, s.member_of->rb->transform());
            if (!same_pose(local, s.placed)) {
                s.placed = local;
                mark_dirty(*s.member_of);
            }
        }
        record_inputs(s);
    }

    void add_body_to_world(BodySlot& b) {
        btRigidBody& body = *b.body;
        const int group = b.kinematic ? kKinematic : kDynamic;
        const int mask = b.kinematic ? (kDynamic | kTrigger | kQuery) : kAll;
        body.setCollisionFlags(b.kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : 0);
        body.setFlags(b.gravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
        world.addRigidBody(&body, group, mask);
        body.setGravity(b.gravity && !b.kinematic ? world.getGravity() : btVector3(0, 0, 0));
        body.forceActivationState(DISABLE_DEACTIVATION);
        b.in_world = true;
    }

    // Gives the body its members' shapes, mass and flags; it goes out of the world and back in, so
    // Bullet drops what it cached about the old shape.
    void rebuild(BodySlot& b) {
        btRigidBody& body = *b.body;
        if (b.in_world) {
            world.removeRigidBody(&body);
            b.in_world = false;
        }
        std::unique_ptr<btCompoundShape> old = std::move(b.compound);
        float inner = 0;
        if (b.members.size() == 1) {
            // One collider is the body's shape itself: Bullet sweeps only convex shapes against thin walls.
            ColliderSlot& m = *b.members.front();
            body.setCollisionShape(m.shape.get());
            b.offset = m.placed;
            inner = inner_radius(m.collider->geometry());
        } else {
            b.compound = std::make_unique<btCompoundShape>();
            for (ColliderSlot* m : b.members) {
                b.compound->addChildShape(m->placed, m->shape.get());
                const float r = inner_radius(m->collider->geometry());
                inner = inner == 0 ? r : std::min(inner, r);
            }
            body.setCollisionShape(b.compound.get());
            b.offset = btTransform::getIdentity();
        }
        if (b.kinematic) {
            body.setMassProps(0, btVector3(0, 0, 0));
        } else {
            btVector3 inertia(0, 0, 0);
            if (!b.members.empty()) body.getCollisionShape()->calculateLocalInertia(b.mass, inertia);
            body.setMassProps(b.mass, inertia);
        }
        body.updateInertiaTensor();
        body.setDamping(1 - std::exp(-std::max(0.0f, b.drag)), 1 - std::exp(-std::max(0.0f, b.angular_drag)));
        b.inner = inner;
        b.ccd_threshold = ccd_threshold(b);
        body.setCcdMotionThreshold(b.ccd_threshold);
        body.setCcdSweptSphereRadius(inner * 0.9f);
        const btTransform pose = object_pose(b.rb->transform()) * b.offset;
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        add_body_to_world(b);
        b.shape_dirty = false;
    }

    // Takes the component's flags, velocities and (for moved transforms) pose before a step or query.
    void sync_body(BodySlot& b) {
        Rigidbody& rb = *b.rb;
        const float mass = std::max(rb.mass, 1.0e-4f);
        if (rb.is_kinematic != b.kinematic || rb.use_gravity != b.gravity || mass != b.mass ||
            rb.drag != b.drag || rb.angular_drag != b.angular_drag) {
            b.kinematic = rb.is_kinematic;
            b.gravity = rb.use_gravity;
            b.mass = mass;
            b.drag = rb.drag;
            b.angular_drag = rb.angular_drag;
            mark_dirty(b);
        }
        btRigidBody& body = *b.body;
        const btTransform pose = object_pose(rb.transform());
        if (!same_pose(pose, b.written)) {
            // Kinematic bodies follow their transform; a dynamic one was moved by a script.
            body.setWorldTransform(pose * b.offset);
            if (!b.kinematic) body.setInterpolationWorldTransform(pose * b.offset);
            b.written = pose;
        }
        if (!b.kinematic) {
            if (rb.velocity != b.given_velocity && finite(rb.velocity)) {
                body.setLinearVelocity(bt(rb.velocity));
                b.given_velocity = rb.velocity;
            }
            if (rb.angular_velocity != b.given_angular && finite(rb.angular_velocity)) {
                body.setAngularVelocity(bt(rb.angular_velocity * kDegToRad));
                b.given_angular = rb.angular_velocity;
            }
        }
    }

    void read_back(BodySlot& b) {
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        if (!b.kinematic) {
            const btTransform pose = body.getWorldTransform() * b.offset.inverse();
            Transform& t = rb.transform();
            t.set_position(vec(pose.getOrigin()));
            t.set_rotation(glm::normalize(quat(pose.getRotation())));
            b.written = object_pose(t);
        }
        rb.velocity = vec(body.getLinearVelocity());
        rb.angular_velocity = vec(body.getAngularVelocity()) * kRadToDeg;
        b.given_velocity = rb.velocity;
        b.given_angular = rb.angular_velocity;
    }

    void sync_all() {
        for (auto& b : bodies) sync_body(*b);
        for (auto& c : colliders) sync_collider(*c, false);
        thinnest = thinnest_solid();
        rebuild_dirty();
        for (auto& b : bodies) {
            if (const float t = ccd_threshold(*b); t != b->ccd_threshold) {
                b->ccd_threshold = t;
                b->body->setCcdMotionThreshold(t);
            }
        }
        graveyard.clear();
    }

    // Half the thickness of the thinnest solid that never moves under the solver (static colliders
    // and kinematic bodies' members); infinite when there is none.
    float thinnest_solid() const {
        float half = std::numeric_limits<float>::infinity();
        for (const auto& c : colliders) {
            const bool fixed = c->place == Place::own
                                   ? !c->trigger
                                   : c->place == Place::member && c->member_of && c->member_of->kinematic;
            if (fixed) half = std::min(half, c->inner);
        }
        return half;
    }

    // How far a dynamic body may move in one step before it needs Bullet's swept test. Discrete
    // detection still stops it on the right side of a solid while its centre cannot get past the
    // middle of the thinnest one: a motion below its own inner radius plus that half thickness (with
    // a margin). Without any solid around, the cautious rule against other moving bodies applies.
    float ccd_threshold(const BodySlot& b) const {
        if (b.kinematic) return 0;
        if (!std::isfinite(thinnest)) return b.inner * 0.5f;
        return std::max(b.inner * 0.5f, 0.8f * (b.inner + thinnest));
    }

    // One contact point of a pair, as the step left it; a step's points are sorted by pair.
    struct TouchPoint {
        PairKey key;
        ColliderSlot* a;  // the lower id
        ColliderSlot* b;
        const btManifoldPoint* point;
        bool trigger, close, swapped;
    };
    std::vector<TouchPoint> touch_points;  // kept between steps for its storage
    std::vector<const btPersistentManifold*> predictive_manifolds;

    // What the pair structures say about the current contacts, after a step.
    void collect_events(std::vector<Event>& events) {
        world.predictive(predictive_manifolds);
        touch_points.clear();
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0 ||
                std::binary_search(predictive_manifolds.begin(), predictive_manifolds.end(), m))
                continue;
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                ColliderSlot* s0 = slot_of(m->getBody0(), pt.m_index0);
                ColliderSlot* s1 = slot_of(m->getBody1(), pt.m_index1);
                if (!s0 || !s1 || s0 == s1 || owner_key(*s0) == owner_key(*s1)) continue;
                const bool trigger = s0->trigger || s1->trigger;
                if (!trigger && !is_dynamic(*s0) && !is_dynamic(*s1)) continue;
                const bool swapped = s1->id < s0->id;
                ColliderSlot* a = swapped ? s1 : s0;
                ColliderSlot* b = swapped ? s0 : s1;
                touch_points.push_back(
                    {{a->id, b->id}, a, b, &pt, trigger, pt.getDistance() <= kContactOffset, swapped});
            }
        }
        // By pair, each pair's points in the order the manifolds gave them.
        std::stable_sort(touch_points.begin(), touch_points.end(),
                         [](const TouchPoint& x, const TouchPoint& y) { return x.key < y.key; });

        std::map<PairKey, PairState> next_triggers, next_contacts;
        for (size_t first = 0, end = 0; first < touch_points.size(); first = end) {
            const TouchPoint& t = touch_points[first];
            bool close = false;
            for (end = first; end < touch_points.size() && touch_points[end].key == t.key; ++end)
                close = close || touch_points[end].close;
            auto& previous = t.trigger ? triggers : contacts;
            const bool was = previous.count(t.key) > 0;
            if (!was && !close) continue;
            (t.trigger ? next_triggers : next_contacts)
                .emplace_hint(
                    (t.trigger ? next_triggers : next_contacts).end(), t.key,
                    PairState{Ref<Collider>(t.a->collider), Ref<Collider>(t.b->collider), t.a, t.b});
            if (t.trigger) {
                events.push_back(
                    make_event(was ? EventKind::trigger_stay : EventKind::trigger_enter, *t.a, *t.b));
            } else if (!was) {
                Event e = make_event(EventKind::contact, *t.a, *t.b);
                for (size_t i = first; i < end; ++i) {
                    // Each side gets the point on the other's surface and the normal pointing at itself.
                    const btManifoldPoint& pt = *touch_points[i].point;
                    const Vec3 on0 = vec(pt.getPositionWorldOnA()), on1 = vec(pt.getPositionWorldOnB());
                    const Vec3 n = glm::normalize(vec(pt.m_normalWorldOnB));  // from body 1 toward body 0
                    const ContactPoint for0{on1, n}, for1{on0, -n};
                    e.for_a.push_back(touch_points[i].swapped ? for1 : for0);
                    e.for_b.push_back(touch_points[i].swapped ? for0 : for1);
                }
                events.push_back(std::move(e));
            }
        }
        for (auto& [key, p] : triggers) {
            if (next_triggers.count(key)) continue;
            Collider* a = p.a.get();
            Collider* b = p.b.get();
            if (!a || !b || !a->slot_ || !b->slot_) continue;
            events.push_back(make_event(EventKind::trigger_exit, *static_cast<ColliderSlot*>(a->slot_),
                                        *static_cast<ColliderSlot*>(b->slot_)));
        }
        for (auto* pairs : {&triggers, &contacts})
            for (auto& [key, p] : *pairs) p.sa->touching.clear(), p.sb->touching.clear();
        triggers = std::move(next_triggers);
        contacts = std::move(next_contacts);
        for (auto* pairs : {&triggers, &contacts})
            for (auto& [key, p] : *pairs) p.sa->touching.push_back(p.sb), p.sb->touching.push_back(p.sa);
    }
};

namespace {

// Calls `fn` on every live behaviour of the object. During a removal, objects on their way out
// (deactivated, being destroyed) hear nothing.
template <class F>
void for_live_behaviours(SceneObject& o, bool removal, F&& fn) {
    if (removal && (!o.active_in_hierarchy() || o.destroy_pending())) return;
    std::vector<Ref<Behaviour>> list;
    for (const auto& c : o.components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) list.emplace_back(b);
    for (auto& r : list) {
        Behaviour* b = r.get();
        if (b && b->is_live()) fn(*b);
    }
}

void deliver_side(const Event& e, Collider& self, Collider& other, SceneObject* body_object,
                  Rigidbody* other_rb, const std::vector<ContactPoint>& contacts, bool removal) {
    Ref<Collider> other_alive(&other);
    auto send = [&](Behaviour& b) {
        if (!other_alive) return;  // a callback loaded a scene or otherwise freed it at once
        switch (e.kind) {
            case EventKind::trigger_enter:
                guarded(b, "on_trigger_enter", [&] { b.on_trigger_enter(other); });
                break;
            case EventKind::trigger_stay:
                guarded(b, "on_trigger_stay", [&] { b.on_trigger_stay(other); });
                break;
            case EventKind::trigger_exit:
                guarded(b, "on_trigger_exit", [&] { b.on_trigger_exit(other); });
                break;
            case EventKind::contact: {
                Collision collision;
                collision.collider = &other;
                collision.rigidbody = other_rb;
                collision.contacts = contacts;
                guarded(b, "on_collision_enter", [&] { b.on_collision_enter(collision); });
                break;
            }
        }
    };
    // Held by Ref: a callback may destroy either side.
    Ref<SceneObject> self_object(&self.object());
    Ref<SceneObject> extra(body_object);
    for_live_behaviours(*self_object, removal, send);
    if (extra && extra.get() != self_object.get()) for_live_behaviours(*extra, removal, send);
}

void deliver(const std::vector<Event>& events, bool removal) {
    for (const Event& e : events) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) continue;
        deliver_side(e, *a, *b, e.a_body.get(), e.b_rb.get(), e.for_a, removal);
        a = e.a.get();
        b = e.b.get();
        if (!a || !b) continue;
        deliver_side(e, *b, *a, e.b_body.get(), e.a_rb.get(), e.for_b, removal);
    }
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    uint32_t mask;
    bool triggers;
    const SceneObject* ignore;
    ColliderSlot* best = nullptr;
    btVector3 normal{0, 1, 0};

    RayCallback(uint32_t m, bool t, const SceneObject* i) : mask(m), triggers(t), ignore(i) {
        m_collisionFilterGroup = kQuery;
        m_collisionFilterMask = kAll;
    }
    bool accepts(const ColliderSlot* s) const {
        if (!s || (s->trigger && !triggers) || !(s->collider->layer_bit() & mask)) return false;
        return !ignore || !s->collider->transform().is_child_of(ignore->transform());
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderSlot* s = slot_of(r.m_collisionObject, index);
        if (!accepts(s)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = s;
        normal = normal_in_world ? r.m_hitNormalLocal
                                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe;
    uint32_t mask;
    bool triggers;
    std::vector<ColliderSlot*> found;

    OverlapCallback(const btCollisionObject* p, uint32_t m, bool t) : probe(p), mask(m), triggers(t) {
        m_collisionFilterGroup = kQuery;
        m_collisionFilterMask = kAll;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0) return 0;
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
        auto* s = static_cast<ColliderSlot*>(other->getCollisionShape()->getUserPointer());
        if (!s || (s->trigger && !triggers) || !(s->collider->layer_bit() & mask)) return 0;
        if (std::find(found.begin(), found.end(), s) == found.end()) found.push_back(s);
        return 0;
    }
};

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(bt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& c : impl_->colliders) c->collider->slot_ = nullptr;
    for (auto& b : impl_->bodies) b->rb->slot_ = nullptr;
}

void PhysicsWorld::set_gravity(const Vec3& g) {
    if (!finite(g)) return;
    gravity_ = g;
    impl_->world.setGravity(bt(g));
    for (auto& b : impl_->bodies)
        if (b->gravity && !b->kinematic) b->body->setGravity(bt(g));
}

size_t PhysicsWorld::collider_count() const {
    size_t n = 0;
    for (auto& c : impl_->colliders) n += c->place != Place::none;
    return n;
}

void PhysicsWorld::add_collider(Collider& c) {
    if (c.slot_) return;
    auto slot = std::make_unique<ColliderSlot>();
    slot->collider = &c;
    slot->id = c.instance_id();
    c.slot_ = slot.get();
    ColliderSlot& s = *slot;
    s.index = impl_->colliders.size();
    impl_->colliders.push_back(std::move(slot));
    // Placed at once, so a query right after creation finds it.
    impl_->sync_collider(s, true);
    impl_->rebuild_dirty();
    impl_->graveyard.clear();
}

void PhysicsWorld::remove_collider(Collider& c) {
    auto* s = static_cast<ColliderSlot*>(c.slot_);
    if (!s) return;
    Impl& im = *impl_;
    std::vector<Event> exits;
    // Only the pairs it is part of: its partners know it, it knows them.
    for (ColliderSlot* other : s->touching) {
        const PairKey key = s->id < other->id ? PairKey{s->id, other->id} : PairKey{other->id, s->id};
        if (auto it = im.triggers.find(key); it != im.triggers.end()) {
            Collider* a = it->second.a.get();
            Collider* b = it->second.b.get();
            if (a && b && a->slot_ && b->slot_)
                exits.push_back(make_event(EventKind::trigger_exit, *static_cast<ColliderSlot*>(a->slot_),
                                           *static_cast<ColliderSlot*>(b->slot_)));
            im.triggers.erase(it);
        }
        im.contacts.erase(key);
        std::erase(other->touching, s);
    }
    s->touching.clear();
    im.detach(*s);
    im.set_owner(*s, nullptr);
    im.rebuild_dirty();
    c.slot_ = nullptr;
    std::unique_ptr<ColliderSlot> gone = Impl::take(im.colliders, s->index);
    im.graveyard.clear();
    stale_ = true;
    deliver(exits, true);
}

void PhysicsWorld::add_body(Rigidbody& rb) {
    if (rb.slot_) return;
    auto slot = std::make_unique<BodySlot>();
    slot->rb = &rb;
    slot->kinematic = rb.is_kinematic;
    slot->gravity = rb.use_gravity;
    slot->mass = std::max(rb.mass, 1.0e-4f);
    slot->drag = rb.drag;
    slot->angular_drag = rb.angular_drag;
    slot->written = object_pose(rb.transform());
    slot->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(slot->mass, nullptr, slot->compound.get());
    slot->body = std::make_unique<btRigidBody>(info);
    slot->body->setUserPointer(slot.get());
    rb.slot_ = slot.get();
    // The velocity set before the body existed (a copy given its speed at once) is taken at the next sync.
    slot->given_velocity = Vec3(std::numeric_limits<float>::quiet_NaN());
    slot->given_angular = Vec3(std::numeric_limits<float>::quiet_NaN());
    slot->index = impl_->bodies.size();
    impl_->mark_dirty(*slot);
    impl_->bodies.push_back(std::move(slot));
    // The colliders on its object and below may be its members now.
    impl_->mark_subtree(rb.object());
    stale_ = true;
}

void PhysicsWorld::remove_body(Rigidbody& rb) {
    auto* b = static_cast<BodySlot*>(rb.slot_);
    if (!b) return;
    Impl& im = *impl_;
    // Its colliders look for a body further up (or stand on their own) at the next sync.
    while (!b->owned.empty()) {
        ColliderSlot& c = *b->owned.back();
        if (c.member_of == b) im.detach(c);
        im.set_owner(c, nullptr);
        c.resolve = true;
    }
    while (!b->members.empty()) im.detach(*b->members.back());
    if (b->queued) std::erase(im.dirty, b);
    if (b->in_world) im.world.removeRigidBody(b->body.get());
    rb.slot_ = nullptr;
    std::unique_ptr<BodySlot> gone = Impl::take(im.bodies, b->index);
    im.graveyard.clear();
    stale_ = true;
}

void PhysicsWorld::object_destroyed(SceneObject& o) {
    // Components leave in on_disable()/on_destroy(); this only catches what slipped past them.
    for (Collider* c : o.get_components<Collider>())
        if (c->slot_) remove_collider(*c);
    for (Rigidbody* rb : o.get_components<Rigidbody>())
        if (rb->slot_) remove_body(*rb);
}

void PhysicsWorld::sync_transforms() {
    impl_->sync_all();
    stale_ = false;
}

void PhysicsWorld::sync_if_stale() {
    if (stale_) sync_transforms();
}

void PhysicsWorld::fixed_step(float dt) {
    if (impl_->colliders.empty() && impl_->bodies.empty()) return;
    sync_transforms();
    for (auto& b : impl_->bodies) {
        Rigidbody& rb = *b->rb;
        if (!b->kinematic && rb.pending_force_ != Vec3(0) && finite(rb.pending_force_))
            b->body->applyCentralForce(bt(rb.pending_force_));
        rb.pending_force_ = Vec3(0);
        b->before = b->written;  // after sync: a script's move counts as where the step starts
        b->stepped = !b->kinematic;
    }
    impl_->world.stepSimulation(dt, 0);
    for (auto& b : impl_->bodies) impl_->read_back(*b);
    std::vector<Event> events;
    impl_->collect_events(events);
    stale_ = true;
    deliver(events, false);
}

glm::mat4 PhysicsWorld::interpolated(const Transform& t, const glm::mat4& world) const {
    const float dt = engine_.clock().fixed_delta;
    if (impl_->bodies.empty() || !(dt > 0)) return world;
    // The body that moves `t`: on its object or the nearest ancestor with one.
    const BodySlot* b = nullptr;
    for (const Transform* at = &t; at && !b; at = at->parent())
        for (const Rigidbody* rb : at->object().get_components<Rigidbody>())
            if (rb->slot_) {
                b = static_cast<const BodySlot*>(rb->slot_);
                break;
            }
    if (!b || !b->stepped || b->kinematic || !same_pose(object_pose(b->rb->transform()), b->written))
        return world;
    const float alpha = std::clamp(static_cast<float>(engine_.clock().accumulator / dt), 0.0f, 1.0f);
    const btVector3 p = b->before.getOrigin().lerp(b->written.getOrigin(), alpha);
    const btQuaternion q = b->before.getRotation().slerp(b->written.getRotation(), alpha);
    const btTransform drawn(q, p);
    // Moves the whole subtree of the body alike: from where it is to where it is drawn.
    const btTransform shift = drawn * b->written.inverse();
    glm::mat4 m(1.0f);
    shift.getOpenGLMatrix(&m[0][0]);
    return m * world;
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float max_distance,
                                                uint32_t layer_mask, bool hit_triggers,
                                                const SceneObject* ignore) {
    const float len = glm::length(direction);
    if (!finite(origin) || !std::isfinite(len) || len < 1.0e-8f || !(max_distance > 0)) return std::nullopt;
    sync_if_stale();
    const Vec3 dir = direction / len;
    const float reach = std::min(max_distance, kMaxRayLength);
    const btVector3 from = bt(origin), to = bt(origin + dir * reach);
    RayCallback cb(layer_mask, hit_triggers, ignore);
    impl_->world.rayTest(from, to, cb);
    if (!cb.best) return std::nullopt;
    RaycastHit hit;
    hit.collider = cb.best->collider;
    hit.distance = cb.m_closestHitFraction * reach;
    hit.point = origin + dir * hit.distance;
    hit.normal = cb.normal.length2() > 0 ? vec(cb.normal.normalized()) : -dir;
    return hit;
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(const Vec3& center, float radius, uint32_t layer_mask,
                                                    bool hit_triggers) {
    if (!finite(center) || !(radius >= 0) || !std::isfinite(radius)) return {};
    sync_if_stale();
    btSphereShape sphere(std::max(radius, 1.0e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(make_pose(center, kIdentity));
    OverlapCallback cb(&probe, layer_mask, hit_triggers);
    impl_->world.contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(), [](auto* a, auto* b) { return a->id < b->id; });
    std::vector<Collider*> out;
    for (ColliderSlot* s : cb.found) out.push_back(s->collider);
    return out;
}

}  // namespace engine
