#include "engine/physics/physics_world.h"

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
#include "engine/physics/contact_pairs.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

using namespace physics_internal;

namespace {

// Broadphase groups: which kinds of collision objects are ever paired. Static solids pair with
// dynamic bodies and triggers only; kinematic bodies do not meet static ones.
constexpr int kStatic = 1 << 0;
constexpr int kDynamic = 1 << 1;
constexpr int kKinematic = 1 << 2;
constexpr int kTrigger = 1 << 3;
constexpr int kQuery = 1 << 4;
constexpr int kAll = kStatic | kDynamic | kKinematic | kTrigger | kQuery;

constexpr float kMaxRayLength = 1.0e5f;
constexpr float kRadToDeg = 57.29577951308232f;
constexpr float kDegToRad = 0.017453292519943295f;

btTransform make_pose(const Vec3& p, const Quat& r) {
    return btTransform(bt(glm::normalize(r)), bt(p));
}
bool same_pose(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis() == b.getBasis();
}
bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Asks for an object's cache lines ahead of its use. The loops below visit every body and collider
// once or twice a step, each record pointing at a component and a transform that lie wherever the
// allocator put them; fetched a few entries ahead, several of them arrive at once instead of each
// being waited for in turn.
void prefetch(const void* at, size_t bytes) {
    const char* p = static_cast<const char*>(at);
    for (size_t off = 0; off < bytes; off += 64) __builtin_prefetch(p + off);
}

// The first lines of a Bullet body: its poses, then the velocities read back after a step.
constexpr size_t kBulletBodyBytes = sizeof(btRigidBody);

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
    // Slots of removed colliders and bodies, out of the world, with their shape and Bullet body kept
    // for the next one added: pooled shots leave and come back every volley, and building their
    // bodies and shapes afresh each time cost allocations and cold memory.
    std::vector<std::unique_ptr<ColliderSlot>> spare_colliders;
    std::vector<std::unique_ptr<BodySlot>> spare_bodies;
    ContactPairs touches;
    float thinnest = std::numeric_limits<float>::infinity();  // see thinnest_solid()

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
    // The last spare slot, or a new one.
    template <class T>
    static std::unique_ptr<T> reuse(std::vector<std::unique_ptr<T>>& spares) {
        if (spares.empty()) return std::make_unique<T>();
        std::unique_ptr<T> out = std::move(spares.back());
        spares.pop_back();
        return out;
    }

    void keep_spare(std::unique_ptr<ColliderSlot> s) {
        std::unique_ptr<btCollisionShape> shape = std::move(s->shape);
        std::unique_ptr<btCollisionObject> own = std::move(s->own);
        const ShapeKey key = s->key;
        *s = ColliderSlot{};
        s->shape = std::move(shape);
        s->own = std::move(own);
        s->key = key;
        spare_colliders.push_back(std::move(s));
    }

    void keep_spare(std::unique_ptr<BodySlot> b) {
        std::unique_ptr<btRigidBody> body = std::move(b->body);
        std::unique_ptr<btCompoundShape> compound = std::move(b->compound);
        *b = BodySlot{};
        b->body = std::move(body);
        if (compound && compound->getNumChildShapes() == 0) b->compound = std::move(compound);
        spare_bodies.push_back(std::move(b));
    }

    ~Impl() {
        for (auto& b : bodies)
            if (b->in_world) world.removeRigidBody(b->body.get());
        for (auto& c : colliders)
            if (c->place == Place::own) world.removeCollisionObject(c->own.get());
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
            world.removeCollisionObject(s.own.get());  // kept for the next time it stands on its own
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
            if (s.own) {
                // Built anew in its own memory, so it starts exactly as a fresh one.
                s.own->~btCollisionObject();
                new (s.own.get()) btCollisionObject();
            } else {
                s.own = std::make_unique<btCollisionObject>();
            }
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
            if (old && old->getNumChildShapes() == 0) b.compound = std::move(old);  // kept for reuse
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

    // For the loops over every body: the slot eight ahead, its component and Bullet body four ahead,
    // and the component's transform two ahead (its address is in the component).
    void bodies_ahead(size_t i, bool bullet) const {
        const size_t n = bodies.size();
        if (i + 8 < n) prefetch(bodies[i + 8].get(), sizeof(BodySlot));
        if (i + 4 < n) {
            prefetch(bodies[i + 4]->rb, sizeof(Rigidbody));
            if (bullet) prefetch(bodies[i + 4]->body.get(), kBulletBodyBytes);
        }
        if (i + 2 < n) prefetch(&bodies[i + 2]->rb->transform(), sizeof(Transform));
    }

    // Likewise for the colliders: the slot, then its collider and recorded poses, then the transform.
    void colliders_ahead(size_t i) const {
        const size_t n = colliders.size();
        if (i + 8 < n) prefetch(colliders[i + 8].get(), sizeof(ColliderSlot));
        if (i + 4 < n) {
            const ColliderSlot& s = *colliders[i + 4];
            prefetch(s.collider, sizeof(BoxCollider));
            if (!s.poses.empty()) prefetch(s.poses.data(), s.poses.size() * sizeof(LocalPose));
        }
        if (i + 2 < n) prefetch(&colliders[i + 2]->collider->transform(), sizeof(Transform));
    }

    void sync_all() {
        for (size_t i = 0; i < bodies.size(); ++i) {
            bodies_ahead(i, false);
            sync_body(*bodies[i]);
        }
        for (size_t i = 0; i < colliders.size(); ++i) {
            colliders_ahead(i);
            sync_collider(*colliders[i], false);
        }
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
};

namespace {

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
    // A spare slot's shape is used again when the new collider's geometry is the same.
    std::unique_ptr<ColliderSlot> slot = Impl::reuse(impl_->spare_colliders);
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
    im.touches.forget(*s, exits);
    im.detach(*s);
    im.set_owner(*s, nullptr);
    im.rebuild_dirty();
    c.slot_ = nullptr;
    im.keep_spare(Impl::take(im.colliders, s->index));
    im.graveyard.clear();
    stale_ = true;
    deliver(exits, true);
}

void PhysicsWorld::add_body(Rigidbody& rb) {
    if (rb.slot_) return;
    std::unique_ptr<BodySlot> slot = Impl::reuse(impl_->spare_bodies);
    slot->rb = &rb;
    slot->kinematic = rb.is_kinematic;
    slot->gravity = rb.use_gravity;
    slot->mass = std::max(rb.mass, 1.0e-4f);
    slot->drag = rb.drag;
    slot->angular_drag = rb.angular_drag;
    slot->written = object_pose(rb.transform());
    if (!slot->compound) slot->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(slot->mass, nullptr, slot->compound.get());
    if (slot->body) {
        // Built anew in its own memory, so it starts exactly as a fresh one.
        slot->body->~btRigidBody();
        new (slot->body.get()) btRigidBody(info);
    } else {
        slot->body = std::make_unique<btRigidBody>(info);
    }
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
    im.keep_spare(Impl::take(im.bodies, b->index));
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
    for (size_t i = 0; i < impl_->bodies.size(); ++i) {
        BodySlot* b = impl_->bodies[i].get();
        if (i + 4 < impl_->bodies.size()) prefetch(impl_->bodies[i + 4]->rb, sizeof(Rigidbody));
        Rigidbody& rb = *b->rb;
        if (!b->kinematic && rb.pending_force_ != Vec3(0) && finite(rb.pending_force_))
            b->body->applyCentralForce(bt(rb.pending_force_));
        rb.pending_force_ = Vec3(0);
        b->before = b->written;  // after sync: a script's move counts as where the step starts
        b->stepped = !b->kinematic;
    }
    impl_->world.stepSimulation(dt, 0);
    for (size_t i = 0; i < impl_->bodies.size(); ++i) {
        impl_->bodies_ahead(i, true);
        impl_->read_back(*impl_->bodies[i]);
    }
    std::vector<Event> events;
    impl_->touches.collect(impl_->dispatcher, impl_->world, events);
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
