#pragma once
// What the engine's look-ups by tag and by component type read: live objects listed by tag and live
// components by their exact type, each in a slot vector (leaving by swap-and-pop). A search then
// costs what it finds, not the size of the scene; what it finds is put in scene order by the path of
// sibling stamps from the top level down to each object.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class SceneObject;
class Component;

// The live components of one exact type.
struct TypeBucket {
    std::vector<Component*> items;
};

class ObjectIndex {
  public:
    using Matches = bool (*)(Component*);
    using Bucket = TypeBucket;

    // An object joining or leaving the running scene, with its components.
    void add_object(SceneObject& o);
    void remove_object(SceneObject& o);
    void add_component(Component& c);
    void remove_component(Component& c);
    void retag(SceneObject& o, std::string_view old_tag);

    // Every live object with this tag, in no particular order (null: none ever had it).
    const std::vector<SceneObject*>* tagged(std::string_view tag) const;
    // The buckets of every exact type that `matches` (tried once per type and query, on one member).
    const std::vector<const Bucket*>& buckets(std::type_index query, Matches matches) const;

    // Into scene order: depth-first from the top level; components of one object in their order.
    void sort(std::vector<SceneObject*>& objects) const;
    void sort(std::vector<Component*>& components) const;
    // The first in scene order (null for none).
    SceneObject* first(const std::vector<SceneObject*>& objects) const;
    Component* first(const std::vector<Component*>& components) const;

  private:
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Query {
        std::vector<const Bucket*> matching;
        std::vector<size_t> undecided;  // buckets that were empty when tried
        size_t seen = 0;                // buckets_ tried so far
    };
    std::unordered_map<std::string, std::vector<SceneObject*>, StringHash, std::equal_to<>> by_tag_;
    std::vector<std::unique_ptr<Bucket>> buckets_;
    std::unordered_map<std::type_index, Bucket*> bucket_of_;
    mutable std::unordered_map<std::type_index, Query> queries_;
};

}  // namespace engine
