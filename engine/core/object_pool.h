#pragma once
// Spare copies of templates that are made and dropped many times a second (shots, sparks). A copy
// taken from here is what Engine::instantiate would make: the template's current field values, new
// identities (old Refs to a dropped copy stay empty), awake/on_enable/start run again, and it joins
// the scene at the end like a new object. A dropped copy leaves the scene at the moment
// Engine::destroy would have removed it and waits outside it, unseen by look-ups and dumps.
//
// Only templates made entirely of components whose types were allowed (each with what puts its own
// private state back to new) are pooled; any other template is simply instantiated and destroyed.
// Spare copies are dropped with the scene on every scene load.
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/module.h"
#include "engine/core/scene_object.h"

namespace engine {

class Engine;

class ObjectPool : public EngineModule {
  public:
    explicit ObjectPool(Engine& engine) : engine_(engine) {}
    ~ObjectPool() override;

    static ObjectPool& of(Engine& engine);

    // Components of type T may be reused; `reset` clears what its fields do not hold.
    template <class T>
    static void allow(std::function<void(T&)> reset = {}) {
        allow_type(typeid(T), reset ? std::function<void(Component&)>(
                                          [reset](Component& c) { reset(static_cast<T&>(c)); })
                                    : std::function<void(Component&)>());
    }

    // A copy of `original` at the given world pose, with no parent.
    SceneObject* instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation);
    // Engine::destroy, but a copy made here is kept aside at the same moment instead of freed.
    void destroy(SceneObject& object, float delay = 0);

    // Spare copies waiting, over every template.
    size_t spare_count() const;
    // Copies handed out again since the pool was made (tests, benchmarks).
    size_t reuse_count() const { return reused_; }

    void after_update() override;
    void end_of_frame() override;
    void scene_loaded(const SceneInfo&) override;

  private:
    struct Spare {
        std::vector<std::unique_ptr<SceneObject>> objects;  // the root first, then depth-first
    };
    struct Bucket {
        Ref<SceneObject> templ;
        std::vector<Spare> spares;
        size_t out = 0;   // copies handed out and not yet back (or seen destroyed)
        size_t peak = 0;  // the most that were out at once
    };
    struct Delayed {
        Ref<SceneObject> object;
        double due;
    };

    static void allow_type(std::type_index type, std::function<void(Component&)> reset);
    bool poolable(const SceneObject& original) const;
    bool made_here(const SceneObject& o) const;
    bool refresh(const SceneObject& original, Spare& spare);
    void put_aside(const std::vector<SceneObject*>& roots);
    void came_back(const SceneObject* templ);  // one copy of `templ` is no longer out
    void drop_spares();

    Engine& engine_;
    std::unordered_map<const SceneObject*, Bucket> buckets_;
    // Copies handed out, by the template they came from.
    std::unordered_map<const SceneObject*, std::pair<Ref<SceneObject>, const SceneObject*>> made_;
    size_t made_swept_at_ = 64;
    std::vector<Ref<SceneObject>> dropping_;
    std::vector<Delayed> delayed_;
    size_t reused_ = 0;
};

}  // namespace engine
