/*
 * Runs the life cycle of scene objects and their components: joining the scene, waking, switching
 * on and off, destruction and look-up. New trees are staged first and enter through adopt(), which
 * registers, links and takes ownership before activation runs callbacks. Destruction has two
 * stages: destroy() marks or schedules, and destroy_marked() later does the work through
 * destroy_now() or destroy_component_now(). The awoken and live flags on a component decide which
 * callbacks are due, and they change before the callback runs, so that a nested call sees the new
 * state.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/core_access.h"
#include "engine/core/guarded.h"
#include "engine/core/registry.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene_loader.h"

namespace engine {

namespace {

// Parents land in the list before their children and siblings keep their order; destroy_now()
// works through its set in that order.
void collect_subtree(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (Transform* c : o.transform().children()) collect_subtree(c->object(), out);
}

}  // namespace

// ---- lifecycle ----

void Engine::queue_start(Behaviour& b) {
    if (CoreAccess::queue_start(b)) pending_starts_.emplace_back(&b);
}

void Engine::add_behaviour(Behaviour& b) {
    uint8_t& hooks = CoreAccess::frame_hooks(b);
    // Zero means not worked out yet. The known bit is stored along with the hooks, so a type
    // without frame calls still ends up non-zero and is looked up once.
    if (hooks == 0) {
        // Looked up by the exact type: a subclass the registry does not know may add any call.
        const TypeInfo* type = TypeRegistry::instance().find_for(b);
        hooks = kFrameHooksKnown | (type ? type->frame_hooks : uint8_t{kEveryFrameHook});
    }
    // A behaviour is listed even while it is disabled or its object is inactive, so being in these
    // lists does not mean being live.
    behaviours_.push_back(&b);
    if (hooks & kFixedUpdateHook) fixed_updaters_.push_back(&b);
    if (hooks & kUpdateHook) updaters_.push_back(&b);
    if (hooks & kLateUpdateHook) late_updaters_.push_back(&b);
}

// Brings a newly attached component up to the state of its object. Registration happens in any
// case; on an inactive object, awake() and on_enable() wait for activate_tree().
void Engine::component_attached(Component& c) {
    SceneObject& o = c.object();
    index_.add_component(c);
    if (auto* b = dynamic_cast<Behaviour*>(&c)) add_behaviour(*b);
    if (!o.active_in_hierarchy()) return;
    if (CoreAccess::mark_awoken(c)) guarded(c, "awake", [&c] { c.awake(); });
    // awake() may have switched the object off or destroyed the component, and on_enable() must
    // not follow then.
    if (!o.active_in_hierarchy() || c.destroyed()) return;
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (b && !b->enabled()) return;
    // awake() may also have toggled the behaviour, in which case on_enable() can already have run.
    if (c.is_live()) return;
    CoreAccess::set_live(c, true);
    guarded(c, "on_enable", [&c] { c.on_enable(); });
    // on_enable() may disable the behaviour again, so a start is queued only while it is still
    // live.
    if (b && b->is_live()) queue_start(*b);
}

// Compares the enabled flag with the live flag, so setting the same value twice runs nothing. On
// an inactive object nothing happens here; activate_tree() reads the enabled flag later. Disabling
// does not stop routines here, unlike deactivate_tree().
void Engine::behaviour_enabled_changed(Behaviour& b) {
    SceneObject& o = b.object();
    if (!o.active_in_hierarchy() || b.destroyed()) return;
    if (b.enabled() && !b.is_live()) {
        if (CoreAccess::mark_awoken(b)) guarded(b, "awake", [&b] { b.awake(); });
        CoreAccess::set_live(b, true);
        guarded(b, "on_enable", [&b] { b.on_enable(); });
        if (b.is_live()) queue_start(b);
    } else if (!b.enabled() && b.is_live()) {
        CoreAccess::set_live(b, false);
        guarded(b, "on_disable", [&b] { b.on_disable(); });
    }
}

// The state in the hierarchy is derived from the object's own flag and its parent. With
// active_self true under an inactive parent, want is false, equals the stored false, and nothing
// runs.
void Engine::object_activation_changed(SceneObject& o) {
    const SceneObject* p = o.parent();
    const bool want = o.active_self() && (!p || p->active_in_hierarchy());
    if (want == o.active_in_hierarchy()) return;
    if (want)
        activate_tree(o);
    else
        deactivate_tree(o);
}

// Marks the whole subtree active before the first callback, so awake() on the root already finds
// its descendants active.
void Engine::activate_tree(SceneObject& root) {
    std::vector<SceneObject*> objs;
    std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
        // An object that is itself switched off ends the descent, and its subtree stays inactive
        // whatever the flags below it say.
        if (!o.active_self() || o.active_in_hierarchy()) return;
        objs.push_back(&o);
        for (Transform* c : o.transform().children()) collect(c->object());
    };
    collect(root);
    for (SceneObject* o : objs) CoreAccess::set_active_in_hierarchy(*o, true);
    for (SceneObject* o : objs) {
        // By index: a callback may add components to its own object.
        const auto& components = o->components();
        for (size_t i = 0; i < components.size(); ++i) {
            // An earlier callback may have switched this object off again; its remaining
            // components are then left alone.
            if (!o->active_in_hierarchy()) break;
            Component* c = components[i].get();
            if (c->destroyed()) continue;
            if (CoreAccess::mark_awoken(*c)) {
                guarded(*c, "awake", [c] { c->awake(); });
                if (!o->active_in_hierarchy()) break;
            }
            auto* b = dynamic_cast<Behaviour*>(c);
            // A component added by a callback has been through component_attached() already; if
            // that made it live, it must not be enabled twice.
            if ((b && !b->enabled()) || c->is_live()) continue;
            CoreAccess::set_live(*c, true);
            guarded(*c, "on_enable", [c] { c->on_enable(); });
            if (b && b->is_live()) queue_start(*b);
        }
    }
}

// The mirror of activate_tree(): the flags of the whole subtree drop before the first
// on_disable(). Objects already inactive are not entered.
void Engine::deactivate_tree(SceneObject& root) {
    std::vector<SceneObject*> objs;
    std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
        if (!o.active_in_hierarchy()) return;
        objs.push_back(&o);
        for (Transform* c : o.transform().children()) collect(c->object());
    };
    collect(root);
    for (SceneObject* o : objs) CoreAccess::set_active_in_hierarchy(*o, false);
    for (SceneObject* o : objs) {
        const auto& components = o->components();
        for (size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i].get();
            // Done before the live check, so that the routines of a disabled behaviour stop too.
            if (auto* b = dynamic_cast<Behaviour*>(c)) routines_->stop_all(*b);
            if (!c->is_live()) continue;
            CoreAccess::set_live(*c, false);
            guarded(*c, "on_disable", [c] { c->on_disable(); });
        }
    }
}

// Moves a staged tree into the scene, under parent or at the top level when parent is null.
// Activation is left to the last loop, when the tree is indexed, linked and owned, so awake() can
// look up or destroy any part of it.
void Engine::adopt(StagedTree&& tree, SceneObject* parent) {
    for (auto& o : tree.objects) {
        CoreAccess::join(*o, this, false);
        for (auto& c : o->components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) add_behaviour(*b);
        index_.add_object(*o);
    }
    for (SceneObject* r : tree.roots) {
        if (parent) {
            CoreAccess::link(parent->transform(), r->transform());
        } else {
            roots_.push_back(r);
            CoreAccess::joined_top_level(r->transform());
        }
    }
    for (auto& o : tree.objects) {
        // The slot is the index the object is about to take: with 5 objects held, it is 5.
        // take_owned() relies on it to find the object without a search.
        CoreAccess::owner_slot(*o) = objects_.size();
        objects_.push_back(std::move(o));
    }
    // Moving the owning pointers did not move the objects, so the root pointers still hold. A root
    // with its own flag off or under an inactive parent stays asleep.
    for (SceneObject* r : tree.roots) object_activation_changed(*r);
}

// ---- creating and destroying ----

SceneObject& Engine::create_object(std::string name, SceneObject* parent) {
    StagedTree tree;
    auto o = std::make_unique<SceneObject>(std::move(name));
    // Taken before ownership moves into the tree; the object itself stays put, so the reference
    // remains valid.
    SceneObject& ref = *o;
    tree.roots.push_back(o.get());
    tree.objects.push_back(std::move(o));
    adopt(std::move(tree), parent);
    return ref;
}

SceneObject* Engine::instantiate(const SceneObject& original, SceneObject* parent) {
    StagedTree tree;
    SceneObject* copy = clone_tree(original, tree);
    tree.roots.push_back(copy);
    adopt(std::move(tree), parent);
    return copy;
}

SceneObject* Engine::instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                                 SceneObject* parent) {
    StagedTree tree;
    SceneObject* copy = clone_tree(original, tree);
    tree.roots.push_back(copy);
    // Placed before it wakes, so awake() already sees where it stands.
    if (parent) {
        // The parent is lent just while the setters run, so they can work against it. It is taken
        // back because adopt() makes the real link.
        CoreAccess::borrow_parent(copy->transform(), &parent->transform());
        copy->transform().set_position(position);
        copy->transform().set_rotation(rotation);
        CoreAccess::borrow_parent(copy->transform(), nullptr);
    } else {
        copy->transform().local_position = position;
        copy->transform().local_rotation = rotation;
    }
    adopt(std::move(tree), parent);
    return copy;
}

// A positive delay stores the life handle and a due time: at clock 10 with delay 2, it falls due
// at 12. Otherwise the object is marked and continues to exist until destroy_marked() runs.
void Engine::destroy(SceneObject& o, float delay) {
    if (o.is_asset()) {
        log_error("'" + o.path() + "' is a prefab asset and cannot be destroyed");
        return;
    }
    if (delay > 0) {
        delayed_destroys_.push_back({o.life(), clock_.time + delay});
        return;
    }
    // A false result means the object was pending already, so destroying it twice queues it once.
    if (CoreAccess::mark_destroy_pending(o)) marked_objects_.push_back(&o);
}

void Engine::destroy(Component& c, float delay) {
    // The transform carries the parent and child links that the tree walks depend on, so it goes
    // only with its object.
    if (&c == &c.object().transform()) {
        log_error("the transform of '" + c.object().path() + "' cannot be destroyed on its own");
        return;
    }
    if (c.object().is_asset()) return;
    if (delay > 0) {
        delayed_destroys_.push_back({c.life(), clock_.time + delay});
        return;
    }
    if (CoreAccess::mark_destroy_pending(c)) marked_components_.push_back(&c);
}

// Turns entries whose time has come into ordinary marks and drops those whose target is gone. An
// entry due at 12 stays at 11.9 and leaves at 12.
void Engine::run_due_delayed_destroys() {
    if (delayed_destroys_.empty()) return;
    std::vector<DelayedDestroy> due;
    std::erase_if(delayed_destroys_, [&](const DelayedDestroy& d) {
        if (!d.target->target) return true;
        if (clock_.time < d.due) return false;
        due.push_back(d);
        return true;
    });
    for (auto& d : due) {
        if (!d.target->target) continue;
        if (auto* o = dynamic_cast<SceneObject*>(d.target->target))
            destroy(*o);
        else if (auto* c = dynamic_cast<Component*>(d.target->target))
            destroy(*c);
    }
}

// Repeats until nothing is marked, since on_disable() and on_destroy() may mark more. Marked
// components go before marked objects.
void Engine::destroy_marked() {
    while (!marked_objects_.empty() || !marked_components_.empty()) {
        // Life handles replace the raw pointers because destroying one entry can free another; a
        // null target then shows that it is gone.
        std::vector<std::shared_ptr<Life>> objs, comps;
        for (SceneObject* o : marked_objects_) objs.push_back(o->life());
        for (Component* c : marked_components_) comps.push_back(c->life());
        marked_objects_.clear();
        marked_components_.clear();
        for (auto& l : comps)
            if (l->target) destroy_component_now(static_cast<Component&>(*l->target));
        std::vector<SceneObject*> roots;
        for (auto& l : objs)
            if (l->target) roots.push_back(static_cast<SceneObject*>(l->target));
        // A marked child of a marked parent goes with its parent.
        std::unordered_set<SceneObject*> marked(roots.begin(), roots.end());
        // With A, its child B and an unrelated C marked, A and C remain. destroy_now() needs this,
        // as overlapping roots would collect B twice.
        std::erase_if(roots, [&](SceneObject* o) {
            for (SceneObject* p = o->parent(); p; p = p->parent())
                if (marked.count(p)) return true;
            return false;
        });
        if (!roots.empty()) destroy_now(roots);
    }
}

void Engine::switch_off_components(SceneObject& o) {
    for (auto& c : o.components()) {
        if (!c->is_live()) continue;
        CoreAccess::set_live(*c, false);
        guarded(*c, "on_disable", [&c] { c->on_disable(); });
    }
}

void Engine::destroy_now(SceneObject& root) {
    destroy_now(std::vector<SceneObject*>{&root});
}

// Destroys several trees in one step; no root may lie below another. on_disable() runs across the
// whole set before the first on_destroy(), so a component being switched off still finds the
// others undestroyed.
void Engine::destroy_now(const std::vector<SceneObject*>& roots) {
    std::vector<SceneObject*> objs;
    for (SceneObject* r : roots) collect_subtree(*r, objs);
    for (SceneObject* o : objs) {
        // Marked so that a destroy() from a callback does not queue an object that is already
        // going.
        CoreAccess::mark_destroy_pending(*o);
        switch_off_components(*o);
    }
    for (SceneObject* o : objs) {
        for (auto& c : o->components()) {
            // A component that never woke gets no on_destroy(), to match the awake() it did not
            // have.
            if (c->awoken() && !c->destroyed()) guarded(*c, "on_destroy", [&c] { c->on_destroy(); });
            CoreAccess::mark_destroyed(*c);
            routines_->forget(*c);
        }
        index_.remove_object(*o);
        for (size_t mi = 0; mi < modules_.size(); ++mi) modules_[mi]->object_destroyed(*o);
    }
    // Flagging the whole set first lets one pass over roots_ drop the dying roots, instead of one
    // search per root.
    for (SceneObject* o : objs) CoreAccess::dying(*o) = true;
    bool top_level = false;
    for (SceneObject* r : roots) {
        // Has to be read before unlink() detaches the root from its parent.
        if (!r->parent()) top_level = true;
        CoreAccess::unlink(r->transform());
    }
    if (top_level) std::erase_if(roots_, [](SceneObject* r) { return CoreAccess::dying(*r); });
    // Behaviours leave the update list now: their objects are freed below.
    erase_behaviours([](Behaviour* b) { return b->destroyed(); });
    // Out of the owning list by swap-and-pop, then freed parents first.
    std::vector<std::unique_ptr<SceneObject>> freed;
    freed.reserve(objs.size());
    // The objects are freed when this list leaves scope, after the index, the links and the update
    // lists have let go of them.
    for (SceneObject* o : objs) freed.push_back(take_owned(*o));
}

// Removes one object in constant time by filling its slot with the last one. With 5 objects,
// taking slot 1 moves the object in slot 4 to slot 1 and updates its stored slot, so objects_
// keeps no fixed order.
std::unique_ptr<SceneObject> Engine::take_owned(SceneObject& o) {
    const size_t slot = CoreAccess::owner_slot(o);
    std::unique_ptr<SceneObject> taken = std::move(objects_[slot]);
    // If the object was last, its slot is already null, and writing a slot number through it would
    // dereference null.
    if (slot + 1 != objects_.size()) {
        objects_[slot] = std::move(objects_.back());
        CoreAccess::owner_slot(*objects_[slot]) = slot;
    }
    objects_.pop_back();
    return taken;
}

// The frame lists must drop a behaviour before it leaves its object. remove() comes last because
// the steps above still use c.
void Engine::destroy_component_now(Component& c) {
    if (c.is_live()) {
        CoreAccess::set_live(c, false);
        guarded(c, "on_disable", [&c] { c.on_disable(); });
    }
    if (c.awoken()) guarded(c, "on_destroy", [&c] { c.on_destroy(); });
    CoreAccess::mark_destroyed(c);
    index_.remove_component(c);
    routines_->forget(c);
    if (dynamic_cast<Behaviour*>(&c)) erase_behaviours([&c](Behaviour* b) { return b == &c; });
    CoreAccess::remove(c);
}

// The mark goes on the topmost ancestor because unload_scene() checks top-level objects alone.
void Engine::keep_across_loads(SceneObject& o) {
    CoreAccess::keep_across_loads(o.transform().root().object());
}

// ---- look-ups ----

void Engine::visit_objects(const std::function<bool(SceneObject&)>& fn) const {
    // Depth-first without recursion; the top level is copied so that `fn` may add or remove objects.
    const std::vector<SceneObject*> roots = roots_;
    // Pushes are reversed because the stack pops from the back: children 1, 2, 3 go in as 3, 2, 1
    // and are visited in order. Children are read after fn, so ones it has just added are visited
    // too.
    std::vector<SceneObject*> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        SceneObject& o = *stack.back();
        stack.pop_back();
        if (!fn(o)) return;
        const auto& children = o.transform().children();
        for (auto c = children.rbegin(); c != children.rend(); ++c) stack.push_back(&(*c)->object());
    }
}

// A name with a slash is a path from the top level: Arm/Hand/Finger takes a root named Arm and
// asks its transform for Hand/Finger. If that root gives no active match, later roots of the same
// name are still tried. Without a slash, the first active match in depth-first order wins.
SceneObject* Engine::find(std::string_view name) const {
    if (name.find('/') != std::string_view::npos) {
        const std::string_view head = name.substr(0, name.find('/'));
        for (SceneObject* r : roots_)
            if (r->name == head)
                if (Transform* t = r->transform().find(name.substr(name.find('/') + 1)))
                    if (t->object().active_in_hierarchy()) return &t->object();
        return nullptr;
    }
    // Only active objects can match, and an inactive object's subtree is inactive too.
    std::vector<SceneObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        SceneObject& o = *stack.back();
        stack.pop_back();
        if (!o.active_in_hierarchy()) continue;
        if (o.name == name) return &o;
        const auto& children = o.transform().children();
        for (auto c = children.rbegin(); c != children.rend(); ++c) stack.push_back(&(*c)->object());
    }
    return nullptr;
}

SceneObject* Engine::find_with_tag(std::string_view tag) const {
    return index_.first(find_all_with_tag_unordered(tag));
}

std::vector<SceneObject*> Engine::find_all_with_tag(std::string_view tag) const {
    std::vector<SceneObject*> out = find_all_with_tag_unordered(tag);
    index_.sort(out);
    return out;
}

// A tag missing from the index gives an empty list. The order is whatever the index holds, so
// callers that care about it sort or pick through index_.
std::vector<SceneObject*> Engine::find_all_with_tag_unordered(std::string_view tag) const {
    std::vector<SceneObject*> out;
    if (const std::vector<SceneObject*>* tagged = index_.tagged(tag))
        for (SceneObject* o : *tagged)
            if (o->active_in_hierarchy()) out.push_back(o);
    return out;
}

}  // namespace engine
