#include "engine/core/object_pool.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_set>

#include "engine/core/core_access.h"
#include "engine/core/engine.h"
#include "engine/core/guarded.h"
#include "engine/core/registry.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene_loader.h"

namespace engine {

namespace {

// A set of addresses for sweeping long lists: a bit per hashed address answers most entries with
// one test, and only those whose bit is set are looked up among the sorted addresses.
class Batch {
  public:
    void add(const void* p) {
        sorted_.push_back(p);
        bits_[slot(p) / 64] |= uint64_t{1} << (slot(p) % 64);
    }
    void seal() { std::sort(sorted_.begin(), sorted_.end()); }
    bool has(const void* p) const {
        return (bits_[slot(p) / 64] >> (slot(p) % 64) & 1) != 0 &&
               std::binary_search(sorted_.begin(), sorted_.end(), p);
    }
    void clear() {
        sorted_.clear();
        bits_.fill(0);
    }

  private:
    static constexpr int kBits = 14;
    static size_t slot(const void* p) {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull >>
                                   (64 - kBits));
    }
    std::vector<const void*> sorted_;
    std::array<uint64_t, (size_t{1} << kBits) / 64> bits_{};
};

// A burst leaves at most this many spares of one template until the next scene load, or as many as
// were out at once: a fight that keeps more in flight reuses them all, wave after wave.
constexpr size_t kMaxSpares = 256;

std::unordered_map<std::type_index, std::function<void(Component&)>>& pool_types() {
    static std::unordered_map<std::type_index, std::function<void(Component&)>> types;
    return types;
}

void collect_copy(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (Transform* c : o.transform().children()) collect_copy(c->object(), out);
}

}  // namespace

ObjectPool::~ObjectPool() = default;

ObjectPool& ObjectPool::of(Engine& engine) {
    return engine.module<ObjectPool>();
}

void ObjectPool::allow_type(std::type_index type, std::function<void(Component&)> reset) {
    pool_types()[type] = std::move(reset);
}

bool ObjectPool::poolable(const SceneObject& original) const {
    if (original.destroy_pending()) return false;
    for (const auto& owned : original.components()) {
        const Component& c = *owned;
        if (c.destroyed() || c.destroy_pending()) return false;
        if (&c != &original.transform() && !pool_types().count(typeid(c))) return false;
    }
    for (const Transform* child : original.transform().children())
        if (!poolable(child->object())) return false;
    return true;
}

bool ObjectPool::made_here(const SceneObject& o) const {
    auto it = made_.find(&o);
    return it != made_.end() && it->second.first.get() == &o;
}

size_t ObjectPool::spare_count() const {
    size_t n = 0;
    for (const auto& [key, bucket] : buckets_) n += bucket.spares.size();
    return n;
}

// Brings a spare copy to what a fresh copy of `original` would be, before it joins the scene.
bool ObjectPool::refresh(const SceneObject& original, Spare& spare) {
    std::unordered_map<const Object*, Object*> map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    std::vector<std::unique_ptr<SceneObject>> ordered;
    std::unordered_map<SceneObject*, std::unique_ptr<SceneObject>*> owned;
    for (auto& o : spare.objects) owned[o.get()] = &o;

    std::function<bool(const SceneObject&, SceneObject&)> match = [&](const SceneObject& src,
                                                                      SceneObject& dst) {
        const auto& from = src.transform().children();
        const auto& to = dst.transform().children();
        const auto& src_components = src.components();
        const auto& dst_components = dst.components();
        if (from.size() != to.size() || src_components.size() != dst_components.size()) return false;
        for (size_t i = 0; i < src_components.size(); ++i) {
            const Component& a = *src_components[i];
            const Component& b = *dst_components[i];
            if (typeid(a) != typeid(b) || (&a == &src.transform()) != (&b == &dst.transform())) return false;
        }
        auto it = owned.find(&dst);
        if (it == owned.end()) return false;
        ordered.push_back(std::move(*it->second));
        dst.name = src.name;
        dst.set_tag(src.tag());  // out of the scene, so out of the tag index too
        CoreAccess::set_active_self_quietly(dst, src.active_self());
        Transform& t = dst.transform();
        t.local_position = src.transform().local_position;
        t.local_rotation = src.transform().local_rotation;
        t.local_scale = src.transform().local_scale;
        map[&src] = &dst;
        for (size_t i = 0; i < src_components.size(); ++i) {
            const Component* a = src_components[i].get();
            Component* b = dst_components[i].get();
            map[a] = b;
            if (a == &src.transform()) continue;
            // Out of the scene, so nothing runs on the change.
            if (auto* behaviour = dynamic_cast<Behaviour*>(b))
                behaviour->set_enabled(static_cast<const Behaviour&>(*a).enabled());
            if (const auto& reset = pool_types()[typeid(*b)]) reset(*b);
            pairs.emplace_back(a, b);
        }
        for (size_t i = 0; i < from.size(); ++i)
            if (!match(from[i]->object(), to[i]->object())) return false;
        return true;
    };
    if (spare.objects.empty() || !match(original, *spare.objects.front())) return false;
    CopyContext ctx{&map};
    for (auto& [src, dst] : pairs)
        if (const TypeInfo* info = src->type_info())
            for (const FieldInfo* f : info->all_fields()) f->copy(dst, src, ctx);
    spare.objects = std::move(ordered);
    return true;
}

SceneObject* ObjectPool::instantiate(const SceneObject& original, const Vec3& position,
                                     const Quat& rotation) {
    if (!poolable(original)) return engine_.instantiate(original, position, rotation);
    Bucket& bucket = buckets_[&original];
    if (bucket.templ.get() != &original)
        bucket = Bucket{Ref<SceneObject>(const_cast<SceneObject*>(&original)), {}};
    while (!bucket.spares.empty()) {
        Spare spare = std::move(bucket.spares.back());
        bucket.spares.pop_back();
        // A template that changed shape since lets its old copies go.
        if (!refresh(original, spare)) continue;
        SceneObject* root = spare.objects.front().get();
        root->transform().local_position = position;
        root->transform().local_rotation = rotation;
        StagedTree tree;
        tree.objects = std::move(spare.objects);
        tree.roots.push_back(root);
        engine_.adopt(std::move(tree), nullptr);
        made_[root] = {Ref<SceneObject>(root), &original};
        bucket.peak = std::max(bucket.peak, ++bucket.out);
        ++reused_;
        return root;
    }
    SceneObject* copy = engine_.instantiate(original, position, rotation);
    if (copy) {
        made_[copy] = {Ref<SceneObject>(copy), &original};
        bucket.peak = std::max(bucket.peak, ++bucket.out);
    }
    return copy;
}

void ObjectPool::destroy(SceneObject& object, float delay) {
    if (!made_here(object)) {
        engine_.destroy(object, delay);
        return;
    }
    if (delay > 0)
        delayed_.push_back({Ref<SceneObject>(&object), engine_.clock().time + delay});
    else
        dropping_.emplace_back(&object);
}

void ObjectPool::after_update() {
    // Where the engine runs its own delayed removals: after the update phase of the frame they fall due.
    if (delayed_.empty()) return;
    const double now = engine_.clock().time;
    std::vector<Ref<SceneObject>> due;
    std::erase_if(delayed_, [&](const Delayed& d) {
        if (!d.object) return true;
        if (now < d.due) return false;
        due.push_back(d.object);
        return true;
    });
    for (auto& o : due)
        if (SceneObject* obj = o.get()) destroy(*obj);
}

void ObjectPool::end_of_frame() {
    if (made_.size() > made_swept_at_) {
        std::erase_if(made_, [this](const auto& entry) {
            if (entry.second.first.get() == entry.first) return false;
            came_back(entry.second.second);  // destroyed the ordinary way
            return true;
        });
        made_swept_at_ = std::max<size_t>(64, 2 * made_.size());
    }
    if (dropping_.empty()) return;
    std::vector<SceneObject*> roots;
    std::unordered_set<SceneObject*> seen;
    for (const Ref<SceneObject>& ref : dropping_) {
        SceneObject* o = ref.get();
        if (!o || !seen.insert(o).second) continue;
        // Anything the engine is already removing, or that was moved under another object or kept
        // across loads, goes the ordinary way.
        bool plain = !made_here(*o) || o->parent() || o->kept_across_loads();
        std::vector<SceneObject*> tree;
        collect_copy(*o, tree);
        for (SceneObject* t : tree) {
            plain = plain || t->destroy_pending();
            for (auto& c : t->components()) plain = plain || c->destroy_pending() || c->destroyed();
        }
        if (plain) {
            if (!o->destroy_pending()) engine_.destroy(*o);
            continue;
        }
        roots.push_back(o);
    }
    dropping_.clear();
    if (!roots.empty()) put_aside(roots);
}

// The same steps as the engine's removal, short of freeing: the copies leave the scene, the frame's
// lists and every module, and take new identities so that nothing still holding the old ones finds them.
void ObjectPool::put_aside(const std::vector<SceneObject*>& roots) {
    std::vector<SceneObject*> objs;
    for (SceneObject* r : roots) collect_copy(*r, objs);
    // On their way out: they hear nothing of their own removal, as destroyed objects do not.
    for (SceneObject* o : objs) CoreAccess::mark_destroy_pending(*o);
    for (SceneObject* o : objs) engine_.switch_off_components(*o);
    for (SceneObject* o : objs) {
        for (auto& c : o->components())
            if (c->awoken()) guarded(*c, "on_destroy", [&c] { c->on_destroy(); });
        for (auto& c : o->components()) engine_.routines().forget(*c);
        engine_.index_.remove_object(*o);
        for (size_t mi = 0; mi < engine_.modules_.size(); ++mi) engine_.modules_[mi]->object_destroyed(*o);
    }
    for (SceneObject* o : objs) {
        CoreAccess::set_active_in_hierarchy(*o, false);
        CoreAccess::renew_identity(*o, o->name);
        for (auto& c : o->components()) CoreAccess::reset_for_reuse(*c, o->name);
    }

    // Out of the engine's lists as freed objects leave them: the behaviour lists and the top level in
    // one pass each, the owning list by swap-and-pop. The passes look each entry up in the batch
    // rather than read the entry's object: those lists hold every object of the scene, and a read of
    // each would fetch far more memory than the few copies going aside.
    for (SceneObject* o : objs) CoreAccess::dying(*o) = true;
    Batch going;
    for (SceneObject* o : objs) going.add(o);
    going.seal();
    std::erase_if(engine_.roots_, [&](SceneObject* o) { return going.has(o); });
    going.clear();
    for (SceneObject* o : objs)
        for (auto& c : o->components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) going.add(b);
    going.seal();
    engine_.erase_behaviours([&](Behaviour* b) { return going.has(b); });
    for (SceneObject* o : objs) {
        CoreAccess::dying(*o) = false;
        CoreAccess::clear_destroy_pending(*o);
    }

    for (SceneObject* r : roots) {
        auto it = made_.find(r);
        const SceneObject* templ = it == made_.end() ? nullptr : it->second.second;
        if (it != made_.end()) {
            made_.erase(it);
            came_back(templ);
        }
        std::vector<SceneObject*> tree;
        collect_copy(*r, tree);
        Spare spare;
        for (SceneObject* t : tree) spare.objects.push_back(engine_.take_owned(*t));
        auto bucket = buckets_.find(templ);
        if (bucket != buckets_.end() && bucket->second.templ.get() == templ &&
            bucket->second.spares.size() < std::max(kMaxSpares, bucket->second.peak))
            bucket->second.spares.push_back(std::move(spare));
        // Otherwise the copy is freed here, already out of everything.
    }
}

void ObjectPool::came_back(const SceneObject* templ) {
    auto bucket = buckets_.find(templ);
    if (bucket != buckets_.end() && bucket->second.out > 0) --bucket->second.out;
}

void ObjectPool::drop_spares() {
    buckets_.clear();
    made_.clear();
    dropping_.clear();
    delayed_.clear();
}

void ObjectPool::scene_loaded(const SceneInfo&) {
    // The old scene's copies are gone with it; its templates may be too.
    drop_spares();
}

}  // namespace engine
