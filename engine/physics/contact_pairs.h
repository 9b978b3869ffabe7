#pragma once
// Which colliders touch or overlap after each step, and the events that follow from it: a trigger's
// enter, stay and exit, a contact's first touch. The events are delivered after the step, to every
// live behaviour of each side's object and of the rigid body it belongs to.
#include <map>
#include <utility>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_slots.h"

namespace engine::physics_internal {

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

Event make_event(EventKind kind, const ColliderSlot& a, const ColliderSlot& b);

class ContactPairs {
  public:
    // What the pair structures say about the current contacts, after a step.
    void collect(btCollisionDispatcher& dispatcher, const DynamicsWorld& world, std::vector<Event>& events);
    // A collider leaving the world: only the pairs it is part of go (its partners know it, it knows
    // them), and the overlaps among them exit.
    void forget(ColliderSlot& s, std::vector<Event>& exits);

  private:
    std::map<PairKey, PairState> triggers_;  // overlapping after the last step
    std::map<PairKey, PairState> contacts_;  // touching after the last step
    // One contact point of a pair, as the step left it; a step's points are sorted by pair.
    struct TouchPoint {
        PairKey key;
        ColliderSlot* a;  // the lower id
        ColliderSlot* b;
        const btManifoldPoint* point;
        bool trigger, close, swapped;
    };
    std::vector<TouchPoint> touch_points_;  // kept between steps for its storage
    std::vector<const btPersistentManifold*> predictive_manifolds_;
};

// Sends the events to both sides in order. `removal`: sent while a collider leaves, when objects on
// their way out hear nothing.
void deliver(const std::vector<Event>& events, bool removal);

}  // namespace engine::physics_internal
