#pragma once
// The physics world's records of the colliders and bodies it holds, shared by the world and its
// contact tracking. Internal to engine/physics.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics_internal {

// A pair starts touching when Bullet has a point this close; it keeps touching while Bullet keeps any
// point for it (up to its breaking threshold), so resting surfaces do not flicker in and out.
constexpr float kContactOffset = 0.01f;

inline btVector3 bt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 vec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion bt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat quat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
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

inline LocalPose local_pose(const Transform& t) {
    return {t.local_position, t.local_rotation, t.local_scale};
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

inline ColliderSlot* slot_of(const btCollisionObject* obj, int index) {
    const btCollisionShape* shape = obj->getCollisionShape();
    if (!shape) return nullptr;
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (index < 0 || index >= compound->getNumChildShapes()) return nullptr;
        shape = compound->getChildShape(index);
    }
    return static_cast<ColliderSlot*>(shape->getUserPointer());
}

inline const void* owner_key(const ColliderSlot& s) {
    return s.owner ? static_cast<const void*>(s.owner) : static_cast<const void*>(&s.collider->object());
}

inline bool is_dynamic(const ColliderSlot& s) {
    return s.place == Place::member && s.member_of && !s.member_of->kinematic;
}

using PairKey = std::pair<uint64_t, uint64_t>;

}  // namespace engine::physics_internal
