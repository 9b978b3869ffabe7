#pragma once
// The engine core's hold on the object model's inner state: the one friend of Object, Component,
// Behaviour, Transform and SceneObject. The engine, its object index, its pool and its routine
// scheduler change an object's lifecycle only through these operations, and each keeps what belongs
// together in step (a behaviour is runnable exactly when it is live and started; a child and its
// parent's list agree). Only engine/core includes this; everything else, the scene builder included,
// works through the classes' public operations.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine {

class Engine;

class CoreAccess {
  public:
    // ---- components ----

    // The object `c` is attached to; null before it is.
    static const SceneObject* holder(const Component& c) { return c.object_; }
    // Makes `c` one of `o`'s components (the caller holds it in `o`'s list).
    static void bind(Component& c, SceneObject& o) {
        c.object_ = &o;
        c.transform_ = o.transform_;
    }
    // True the first time only: the caller then runs awake().
    static bool mark_awoken(Component& c) { return !std::exchange(c.awoken_, true); }
    // Live or not, with a behaviour's runnable flag following.
    static void set_live(Component& c, bool live) {
        c.live_ = live;
        if (auto* b = dynamic_cast<Behaviour*>(&c)) b->refresh_runnable();
    }
    static void mark_destroyed(Component& c) { c.destroyed_ = true; }
    // True the first time only: the caller then queues the removal.
    static bool mark_destroy_pending(Component& c) { return !std::exchange(c.destroy_pending_, true); }
    // Takes `c` out of its object's list, which frees it.
    static void remove(Component& c) {
        std::erase_if(c.object().components_,
                      [&c](const std::unique_ptr<Component>& p) { return p.get() == &c; });
    }
    // A copy waiting in the pool goes back to never having run, under a new identity: Refs to it as it
    // was read empty.
    static void reset_for_reuse(Component& c, const std::string& name) {
        c.renew_identity(name);
        c.awoken_ = false;
        c.live_ = false;
        if (auto* b = dynamic_cast<Behaviour*>(&c)) {
            b->started_ = false;
            b->start_queued_ = false;
            b->runnable_ = false;
            b->routines_ = 0;
        }
    }

    // The object index's bookkeeping, kept on the component so that removal is one swap.
    static TypeBucket*& bucket(Component& c) { return c.bucket_; }
    static uint32_t& bucket_slot(Component& c) { return c.bucket_slot_; }
    // How many delayed calls the routine scheduler holds for `c`.
    static uint32_t& pending_invokes(Component& c) { return c.pending_invokes_; }
    static uint32_t pending_invokes(const Component& c) { return c.pending_invokes_; }

    // A new id and life for an object waiting in the pool (see Object::renew_identity).
    static void renew_identity(Object& o, const std::string& name) { o.renew_identity(name); }

    // ---- behaviours ----

    static bool runnable(const Behaviour& b) { return b.runnable_; }
    static uint8_t& frame_hooks(Behaviour& b) { return b.frame_hooks_; }
    // True when `b` was neither started nor queued: the caller then queues it.
    static bool queue_start(Behaviour& b) {
        if (b.started_ || b.start_queued_) return false;
        b.start_queued_ = true;
        return true;
    }
    // Takes `b` off the start queue; true when it is to start now (live, not started yet).
    static bool take_start(Behaviour& b) {
        b.start_queued_ = false;
        if (!b.is_live() || b.started_) return false;
        b.started_ = true;
        b.refresh_runnable();
        return true;
    }
    // How many routines the scheduler runs for `b`.
    static int& routine_count(Behaviour& b) { return b.routines_; }

    // ---- objects ----

    // The object joins an engine: a running scene, or (`asset`) a prefab that never runs.
    static void join(SceneObject& o, Engine* engine, bool asset) {
        o.engine_ = engine;
        o.asset_ = asset;
    }
    static void set_active_in_hierarchy(SceneObject& o, bool active) { o.active_in_hierarchy_ = active; }
    // Active or not without the engine hearing of it: for an object outside the scene (a spare copy).
    static void set_active_self_quietly(SceneObject& o, bool active) { o.active_self_ = active; }
    // True the first time only: the caller then queues the removal.
    static bool mark_destroy_pending(SceneObject& o) { return !std::exchange(o.destroy_pending_, true); }
    static void clear_destroy_pending(SceneObject& o) { o.destroy_pending_ = false; }
    static void keep_across_loads(SceneObject& o) { o.keep_ = true; }

    // The engine's bookkeeping: the object's place in its owning list, and the flag of the batch
    // being freed (so each list is swept once).
    static size_t& owner_slot(SceneObject& o) { return o.object_slot_; }
    static bool& dying(SceneObject& o) { return o.dying_; }
    // The object index's bookkeeping by tag.
    static bool& indexed(SceneObject& o) { return o.indexed_; }
    static uint32_t& tag_slot(SceneObject& o) { return o.tag_slot_; }

    // ---- transforms ----

    // `child` (with no parent) joins the end of `parent`'s children, without the engine hearing of
    // it: the caller wakes or moves it.
    static void link(Transform& parent, Transform& child) {
        child.parent_ = &parent;
        parent.children_.push_back(&child);
        child.joined_siblings();
    }
    // A new top-level object, stamped as joining the end of the top level.
    static void joined_top_level(Transform& t) { t.joined_siblings(); }
    // `child` leaves its parent's list (unless the parent is being freed too) and has no parent.
    static void unlink(Transform& child) {
        if (Transform* p = child.parent_)
            if (!p->object().dying_) std::erase(p->children_, &child);
        child.parent_ = nullptr;
    }
    // Places `t` as if it were under `parent` (null: at the top level) without joining its list: for
    // setting a world pose before the object is linked.
    static void borrow_parent(Transform& t, Transform* parent) { t.parent_ = parent; }
};

}  // namespace engine
