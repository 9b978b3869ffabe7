#include "engine/core/object_index.h"

#include <algorithm>
#include <limits>

#include "engine/core/scene_object.h"

namespace engine {

namespace {

template <class T, class SlotOf>
void swap_pop(std::vector<T*>& items, T* item, SlotOf slot_of) {
    const uint32_t slot = slot_of(*item);
    if (slot >= items.size() || items[slot] != item) return;
    items[slot] = items.back();
    slot_of(*items[slot]) = slot;
    items.pop_back();
}

}  // namespace

void ObjectIndex::add_object(SceneObject& o) {
    if (o.indexed_) return;
    o.indexed_ = true;
    auto& list = by_tag_[o.tag_];
    o.tag_slot_ = static_cast<uint32_t>(list.size());
    list.push_back(&o);
    for (auto& c : o.components_)
        if (!c->destroyed_) add_component(*c);
    tree_changed();
}

void ObjectIndex::remove_object(SceneObject& o) {
    if (!o.indexed_) return;
    o.indexed_ = false;
    for (auto& c : o.components_) remove_component(*c);
    if (auto it = by_tag_.find(o.tag_); it != by_tag_.end())
        swap_pop(it->second, &o, [](SceneObject& x) -> uint32_t& { return x.tag_slot_; });
    tree_changed();
}

void ObjectIndex::add_component(Component& c) {
    if (c.bucket_) return;
    const std::type_index type = typeid(c);
    Bucket*& bucket = bucket_of_[type];
    if (!bucket) {
        buckets_.push_back(std::make_unique<Bucket>(Bucket{type, {}}));
        bucket = buckets_.back().get();
    }
    c.bucket_ = bucket;
    c.bucket_slot_ = static_cast<uint32_t>(bucket->items.size());
    bucket->items.push_back(&c);
}

void ObjectIndex::remove_component(Component& c) {
    if (!c.bucket_) return;
    swap_pop(c.bucket_->items, &c, [](Component& x) -> uint32_t& { return x.bucket_slot_; });
    c.bucket_ = nullptr;
}

void ObjectIndex::retag(SceneObject& o, std::string_view old_tag) {
    if (!o.indexed_) return;
    if (auto it = by_tag_.find(old_tag); it != by_tag_.end())
        swap_pop(it->second, &o, [](SceneObject& x) -> uint32_t& { return x.tag_slot_; });
    auto& list = by_tag_[o.tag_];
    o.tag_slot_ = static_cast<uint32_t>(list.size());
    list.push_back(&o);
}

const std::vector<SceneObject*>* ObjectIndex::tagged(std::string_view tag) const {
    auto it = by_tag_.find(tag);
    return it == by_tag_.end() ? nullptr : &it->second;
}

const std::vector<const ObjectIndex::Bucket*>& ObjectIndex::buckets(std::type_index query,
                                                                    Matches matches) const {
    Query& q = queries_[query];
    auto decide = [&](size_t i) {
        const Bucket& b = *buckets_[i];
        if (b.items.empty()) return false;  // no member to try yet
        if (matches(b.items.front())) q.matching.push_back(&b);
        return true;
    };
    std::erase_if(q.undecided, decide);
    for (; q.seen < buckets_.size(); ++q.seen)
        if (!decide(q.seen)) q.undecided.push_back(q.seen);
    return q.matching;
}

void ObjectIndex::renumber() const {
    if (numbered_version_ == tree_version_) return;
    numbered_version_ = tree_version_;
    uint64_t next = 0;
    std::vector<SceneObject*> stack;
    for (auto r = roots_.rbegin(); r != roots_.rend(); ++r) stack.push_back(*r);
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->order_ = next++;
        const auto& children = o->transform_->children();
        for (auto c = children.rbegin(); c != children.rend(); ++c) stack.push_back(&(*c)->object());
    }
}

uint64_t ObjectIndex::key(const Component& c) const {
    const SceneObject& o = *c.object_;
    uint64_t at = 0;
    while (at < o.components_.size() && o.components_[at].get() != &c) ++at;
    return (o.order_ << 16) | std::min<uint64_t>(at, 0xffff);
}

void ObjectIndex::sort(std::vector<SceneObject*>& objects) const {
    if (objects.size() < 2) return;
    renumber();
    std::sort(objects.begin(), objects.end(),
              [](const SceneObject* a, const SceneObject* b) { return a->order_ < b->order_; });
}

void ObjectIndex::sort(std::vector<Component*>& components) const {
    if (components.size() < 2) return;
    renumber();
    std::vector<std::pair<uint64_t, Component*>> keyed;
    keyed.reserve(components.size());
    for (Component* c : components) keyed.emplace_back(key(*c), c);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) components[i] = keyed[i].second;
}

SceneObject* ObjectIndex::first(const std::vector<SceneObject*>& objects) const {
    if (objects.empty()) return nullptr;
    if (objects.size() == 1) return objects.front();
    renumber();
    return *std::min_element(objects.begin(), objects.end(), [](const SceneObject* a, const SceneObject* b) {
        return a->order_ < b->order_;
    });
}

Component* ObjectIndex::first(const std::vector<Component*>& components) const {
    if (components.empty()) return nullptr;
    if (components.size() == 1) return components.front();
    renumber();
    Component* best = nullptr;
    uint64_t best_key = std::numeric_limits<uint64_t>::max();
    for (Component* c : components)
        if (const uint64_t k = key(*c); k < best_key) {
            best_key = k;
            best = c;
        }
    return best;
}

}  // namespace engine
