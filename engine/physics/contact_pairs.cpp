/*
 * Turns the contact points of Bullet's manifolds into events and hands them to behaviours.
 * collect() groups the points by collider pair, compares the pairs with those of its previous run,
 * and queues enter, stay and exit for triggers and a single contact event when a solid pair starts
 * touching. forget() takes a collider out of that record. deliver() runs the callbacks on both
 * sides, through references that notice objects destroyed meanwhile. The slots' touching lists
 * mirror the two pair maps, so collect() and forget() must change them together.
 */
#include "engine/physics/contact_pairs.h"

#include "engine/core/guarded.h"

namespace engine::physics_internal {

Event make_event(EventKind kind, const ColliderSlot& a, const ColliderSlot& b) {
    Event e;
    e.kind = kind;
    e.a = Ref<Collider>(a.collider);
    e.b = Ref<Collider>(b.collider);
    // Without an owner the body references stay empty, and deliver_side() then calls the
    // collider's own object alone.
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

void ContactPairs::collect(btCollisionDispatcher& dispatcher, const DynamicsWorld& world,
                           std::vector<Event>& events) {
    world.predictive(predictive_manifolds_);
    touch_points_.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0 ||
            std::binary_search(predictive_manifolds_.begin(), predictive_manifolds_.end(), m))
            continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderSlot* s0 = slot_of(m->getBody0(), pt.m_index0);
            ColliderSlot* s1 = slot_of(m->getBody1(), pt.m_index1);
            // Points between colliders with the same owner key make no pair. Solid pairs also need
            // a dynamic side, while triggers report without one.
            if (!s0 || !s1 || s0 == s1 || owner_key(*s0) == owner_key(*s1)) continue;
            const bool trigger = s0->trigger || s1->trigger;
            if (!trigger && !is_dynamic(*s0) && !is_dynamic(*s1)) continue;
            // The lower id goes first, so a pair keeps one key whichever way round its manifold
            // holds it. For ids 7 and 3 the key is {3, 7} and swapped is true.
            const bool swapped = s1->id < s0->id;
            ColliderSlot* a = swapped ? s1 : s0;
            ColliderSlot* b = swapped ? s0 : s1;
            touch_points_.push_back(
                {{a->id, b->id}, a, b, &pt, trigger, pt.getDistance() <= kContactOffset, swapped});
        }
    }
    // By pair, each pair's points in the order the manifolds gave them.
    std::stable_sort(touch_points_.begin(), touch_points_.end(),
                     [](const TouchPoint& x, const TouchPoint& y) { return x.key < y.key; });

    // Keys come out of the sort in ascending order, so each insert belongs at the end of its map,
    // which is what the emplace_hint calls rely on for speed.
    std::map<PairKey, PairState> next_triggers, next_contacts;
    for (size_t first = 0, end = 0; first < touch_points_.size(); first = end) {
        const TouchPoint& t = touch_points_[first];
        bool close = false;
        for (end = first; end < touch_points_.size() && touch_points_[end].key == t.key; ++end)
            close = close || touch_points_[end].close;
        auto& previous = t.trigger ? triggers_ : contacts_;
        const bool was = previous.count(t.key) > 0;
        // Entering needs one point within kContactOffset; staying needs merely a point in a
        // manifold. The gap keeps a pair hovering around the offset from entering and leaving over
        // and over.
        if (!was && !close) continue;
        (t.trigger ? next_triggers : next_contacts)
            .emplace_hint((t.trigger ? next_triggers : next_contacts).end(), t.key,
                          PairState{Ref<Collider>(t.a->collider), Ref<Collider>(t.b->collider), t.a, t.b});
        if (t.trigger) {
            events.push_back(
                make_event(was ? EventKind::trigger_stay : EventKind::trigger_enter, *t.a, *t.b));
        } else if (!was) {
            Event e = make_event(EventKind::contact, *t.a, *t.b);
            for (size_t i = first; i < end; ++i) {
                // Each side gets the point on the other's surface and the normal pointing at itself.
                const btManifoldPoint& pt = *touch_points_[i].point;
                const Vec3 on0 = vec(pt.getPositionWorldOnA()), on1 = vec(pt.getPositionWorldOnB());
                const Vec3 n = glm::normalize(vec(pt.m_normalWorldOnB));  // from body 1 toward body 0
                const ContactPoint for0{on1, n}, for1{on0, -n};
                // for_a belongs to the lower id. When swapped, that is body 1, so the two views
                // change places.
                e.for_a.push_back(touch_points_[i].swapped ? for1 : for0);
                e.for_b.push_back(touch_points_[i].swapped ? for0 : for1);
            }
            events.push_back(std::move(e));
        }
    }
    for (auto& [key, p] : triggers_) {
        if (next_triggers.count(key)) continue;
        Collider* a = p.a.get();
        Collider* b = p.b.get();
        // A pair with a side destroyed or without a slot ends silently here.
        if (!a || !b || !a->physics_slot() || !b->physics_slot()) continue;
        events.push_back(make_event(EventKind::trigger_exit, *static_cast<ColliderSlot*>(a->physics_slot()),
                                    *static_cast<ColliderSlot*>(b->physics_slot())));
    }
    // The old maps are needed to find the lists to clear, so this precedes the moves. It follows
    // raw slot pointers, so forget() has to run before a slot is freed.
    for (auto* pairs : {&triggers_, &contacts_})
        for (auto& [key, p] : *pairs) p.sa->touching.clear(), p.sb->touching.clear();
    triggers_ = std::move(next_triggers);
    contacts_ = std::move(next_contacts);
    for (auto* pairs : {&triggers_, &contacts_})
        for (auto& [key, p] : *pairs) p.sa->touching.push_back(p.sb), p.sb->touching.push_back(p.sa);
}

void ContactPairs::forget(ColliderSlot& s, std::vector<Event>& exits) {
    // touching names the pairs directly, sparing a scan of both maps. Trigger pairs yield an exit,
    // contact pairs just go, and a later touch counts as new.
    for (ColliderSlot* other : s.touching) {
        const PairKey key = s.id < other->id ? PairKey{s.id, other->id} : PairKey{other->id, s.id};
        if (auto it = triggers_.find(key); it != triggers_.end()) {
            Collider* a = it->second.a.get();
            Collider* b = it->second.b.get();
            if (a && b && a->physics_slot() && b->physics_slot())
                exits.push_back(make_event(EventKind::trigger_exit,
                                           *static_cast<ColliderSlot*>(a->physics_slot()),
                                           *static_cast<ColliderSlot*>(b->physics_slot())));
            triggers_.erase(it);
        }
        contacts_.erase(key);
        // The other slot's list is the one that shrinks inside the loop; s.touching is being
        // iterated and is cleared after it.
        std::erase(other->touching, &s);
    }
    s.touching.clear();
}

namespace {

// Calls `fn` on every live behaviour of the object. During a removal, objects on their way out
// (deactivated, being destroyed) hear nothing.
template <class F>
void for_live_behaviours(SceneObject& o, bool removal, F&& fn) {
    if (removal && (!o.active_in_hierarchy() || o.destroy_pending())) return;
    // Collected first, because a callback may add or remove components while they are walked. Each
    // is checked again before its call, as an earlier one may have ended it.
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
    // A collider on a child also reports to the object of its rigid body; when both are the same
    // object, it hears once.
    if (extra && extra.get() != self_object.get()) for_live_behaviours(*extra, removal, send);
}

}  // namespace

void deliver(const std::vector<Event>& events, bool removal) {
    for (const Event& e : events) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) continue;
        deliver_side(e, *a, *b, e.a_body.get(), e.b_rb.get(), e.for_a, removal);
        // Resolved again, as the first side's callbacks may have destroyed either collider, and
        // then the second side hears nothing.
        a = e.a.get();
        b = e.b.get();
        if (!a || !b) continue;
        deliver_side(e, *b, *a, e.b_body.get(), e.a_rb.get(), e.for_b, removal);
    }
}

}  // namespace engine::physics_internal
