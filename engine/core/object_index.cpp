/*
 * Keeps live objects in one list per tag and live components in one bucket per exact type, and
 * puts search results in scene order. Each object and component stores its own slot in its list,
 * so leaving takes constant time but scrambles the list. Order is therefore worked out on demand
 * from sibling stamps. Objects must be added before retag affects them, and buckets, once made,
 * stay for the life of the index, so queries can cache pointers to them.
 */
#include "engine/core/object_index.h"

#include <algorithm>

#include "engine/core/core_access.h"

namespace engine {

namespace {

// Fills the gap with the last item and gives that item the freed slot: removing A from [A, B, C]
// leaves [C, B] with C at slot 0. An item that is not where its slot says is left alone, so a
// stale slot cannot evict another item.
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
    // The flag makes a repeated add harmless; a second entry would overwrite the slot and leave
    // the first one behind.
    if (std::exchange(CoreAccess::indexed(o), true)) return;
    auto& list = by_tag_[o.tag()];
    CoreAccess::tag_slot(o) = static_cast<uint32_t>(list.size());
    list.push_back(&o);
    for (auto& c : o.components())
        if (!c->destroyed()) add_component(*c);
}

void ObjectIndex::remove_object(SceneObject& o) {
    if (!std::exchange(CoreAccess::indexed(o), false)) return;
    for (auto& c : o.components()) remove_component(*c);
    if (auto it = by_tag_.find(o.tag()); it != by_tag_.end()) swap_pop(it->second, &o, CoreAccess::tag_slot);
}

void ObjectIndex::add_component(Component& c) {
    if (CoreAccess::bucket(c)) return;
    // typeid gives the dynamic type, so a derived component gets its own bucket, not its base's.
    // The reference lets the new bucket be stored straight into the map.
    Bucket*& bucket = bucket_of_[typeid(c)];
    if (!bucket) {
        buckets_.push_back(std::make_unique<Bucket>());
        bucket = buckets_.back().get();
    }
    CoreAccess::bucket(c) = bucket;
    CoreAccess::bucket_slot(c) = static_cast<uint32_t>(bucket->items.size());
    bucket->items.push_back(&c);
}

void ObjectIndex::remove_component(Component& c) {
    TypeBucket*& bucket = CoreAccess::bucket(c);
    if (!bucket) return;
    swap_pop(bucket->items, &c, CoreAccess::bucket_slot);
    // Cleared only after the swap, which reads the list through it; a null bucket is what lets the
    // component be added again.
    bucket = nullptr;
}

void ObjectIndex::retag(SceneObject& o, std::string_view old_tag) {
    if (!CoreAccess::indexed(o)) return;
    // The slot still refers to the old tag's list, so the object must leave that list before the
    // slot is overwritten below. The object already carries its new tag here, hence the old_tag
    // parameter.
    if (auto it = by_tag_.find(old_tag); it != by_tag_.end()) swap_pop(it->second, &o, CoreAccess::tag_slot);
    auto& list = by_tag_[o.tag()];
    CoreAccess::tag_slot(o) = static_cast<uint32_t>(list.size());
    list.push_back(&o);
}

const std::vector<SceneObject*>* ObjectIndex::tagged(std::string_view tag) const {
    auto it = by_tag_.find(tag);
    return it == by_tag_.end() ? nullptr : &it->second;
}

// Answers are cached by `query` alone, so one query type must always come with the same `matches`.
// With three buckets of which the second is empty, the first call tries 0 and 2 and leaves 1
// undecided; the next call tries only 1 and any newer buckets. A matching bucket stays listed even
// after it empties.
const std::vector<const ObjectIndex::Bucket*>& ObjectIndex::buckets(std::type_index query,
                                                                    Matches matches) const {
    Query& q = queries_[query];
    auto decide = [&](size_t i) {
        const Bucket& b = *buckets_[i];
        if (b.items.empty()) return false;  // no member to try yet
        if (matches(b.items.front())) q.matching.push_back(&b);
        return true;
    };
    // A bucket that has gained a member is decided now and dropped from the list, whether it
    // matched or not.
    std::erase_if(q.undecided, decide);
    for (; q.seen < buckets_.size(); ++q.seen)
        if (!decide(q.seen)) q.undecided.push_back(q.seen);
    return q.matching;
}

namespace {

// Where an object (and one of its components) stands in scene order: the stamps of the object and its
// ancestors, top level first, compared like words in a dictionary; an ancestor comes before what is
// under it, and an object's components follow their order on it.
class SceneOrder {
  public:
    // The climb collects stamps from the object upwards, so its stretch of stamps_ is reversed to
    // start at the top level. All paths share one vector, which spares an allocation per object.
    void add(const SceneObject& o, uint32_t component = 0) {
        const size_t begin = stamps_.size();
        for (const Transform* t = &o.transform(); t; t = t->parent()) stamps_.push_back(t->sibling_stamp());
        std::reverse(stamps_.begin() + static_cast<std::ptrdiff_t>(begin), stamps_.end());
        keys_.push_back({begin, stamps_.size() - begin, component});
    }
    // Paths {3}, {3, 1}, {3, 2}, {4} sort in that order: the first differing stamp decides, and if
    // one path is the start of the other, the shorter comes first. Equal paths fall back to the
    // component position.
    bool before(size_t a, size_t b) const {
        const Key &x = keys_[a], &y = keys_[b];
        const auto xs = stamps_.begin() + static_cast<std::ptrdiff_t>(x.begin);
        const auto ys = stamps_.begin() + static_cast<std::ptrdiff_t>(y.begin);
        const auto [xe, ye] = std::mismatch(xs, xs + static_cast<std::ptrdiff_t>(x.length), ys,
                                            ys + static_cast<std::ptrdiff_t>(y.length));
        if (xe != xs + static_cast<std::ptrdiff_t>(x.length) &&
            ye != ys + static_cast<std::ptrdiff_t>(y.length))
            return *xe < *ye;
        if (x.length != y.length) return x.length < y.length;
        return x.component < y.component;
    }
    // The positions 0 .. n-1 in scene order.
    std::vector<size_t> sorted() const {
        std::vector<size_t> at(keys_.size());
        for (size_t i = 0; i < at.size(); ++i) at[i] = i;
        std::sort(at.begin(), at.end(), [this](size_t a, size_t b) { return before(a, b); });
        return at;
    }
    size_t first() const {
        size_t best = 0;
        for (size_t i = 1; i < keys_.size(); ++i)
            if (before(i, best)) best = i;
        return best;
    }

  private:
    struct Key {
        size_t begin, length;
        uint32_t component;
    };
    std::vector<uint64_t> stamps_;
    std::vector<Key> keys_;
};

uint32_t position_on_object(const Component& c) {
    const auto& all = c.object().components();
    uint32_t at = 0;
    while (at < all.size() && all[at].get() != &c) ++at;
    return at;
}

// Keys are added in item order, so key i belongs to items[i]. The copy is needed because items is
// overwritten while it is being read.
template <class T, class AddKey>
void sort_in_scene_order(std::vector<T*>& items, AddKey add_key) {
    if (items.size() < 2) return;
    SceneOrder order;
    for (T* t : items) add_key(order, *t);
    const std::vector<T*> copy = items;
    const std::vector<size_t> at = order.sorted();
    for (size_t i = 0; i < at.size(); ++i) items[i] = copy[at[i]];
}

// One pass finds the minimum without a full sort, and with fewer than two items no keys are built
// at all.
template <class T, class AddKey>
T* first_in_scene_order(const std::vector<T*>& items, AddKey add_key) {
    if (items.size() < 2) return items.empty() ? nullptr : items.front();
    SceneOrder order;
    for (T* t : items) add_key(order, *t);
    return items[order.first()];
}

void add_object_key(SceneOrder& order, const SceneObject& o) {
    order.add(o);
}
void add_component_key(SceneOrder& order, const Component& c) {
    order.add(c.object(), position_on_object(c));
}

}  // namespace

void ObjectIndex::sort(std::vector<SceneObject*>& objects) const {
    sort_in_scene_order(objects, add_object_key);
}

void ObjectIndex::sort(std::vector<Component*>& components) const {
    sort_in_scene_order(components, add_component_key);
}

SceneObject* ObjectIndex::first(const std::vector<SceneObject*>& objects) const {
    return first_in_scene_order(objects, add_object_key);
}

Component* ObjectIndex::first(const std::vector<Component*>& components) const {
    return first_in_scene_order(components, add_component_key);
}

}  // namespace engine
