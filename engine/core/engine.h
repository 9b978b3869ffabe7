#pragma once
// The engine: the running scene, the frame, time, routines, scenes and the services behind them.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/app_services.h"
#include "engine/core/log.h"
#include "engine/core/module.h"
#include "engine/core/object_index.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/result.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"

namespace engine {

using json = nlohmann::json;

struct EngineConfig {
    bool headless = true;
    double frame_time = 1.0 / 60.0;  // unscaled seconds per headless frame
    float fixed_delta = 0.02f;
    uint64_t seed = 1;
    // Empty: preferences stay in memory.
    std::filesystem::path prefs_path;
    // Empty: the default assets folder (see paths.h).
    std::filesystem::path assets_dir;
};

struct SceneInfo {
    std::string name;
    int build_index = -1;
    std::filesystem::path file;
};

struct Clock {
    double time = 0, unscaled_time = 0, fixed_time = 0, accumulator = 0;
    float delta = 0, unscaled_delta = 0, fixed_delta = 0.02f, scale = 1.0f;
    float max_delta = 1.0f / 3.0f;  // a long stall does not run a burst of fixed steps
    int64_t frame = 0;
    bool in_fixed_step = false;
};

// Read-outs of the running engine's clocks.
class Time {
  public:
    static float delta();  // scaled; inside fixed_update() the fixed step
    static float unscaled_delta();
    static float fixed_delta();
    static void set_fixed_delta(float dt);
    static float scale();
    static void set_scale(float s);
    static double time();  // scaled seconds since start
    static double unscaled_time();
    static int64_t frame_count();
};

struct StagedTree;
class RoutineScheduler;

class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process; there is one at a time.
    static Engine& current();
    static Engine* current_or_null();

    const EngineConfig& config() const { return config_; }
    bool headless() const { return config_.headless; }

    // ---- the frame ----
    void step();                    // one frame of config().frame_time
    void step(double unscaled_dt);  // one frame of the given real duration
    // A held game waits (a phone turned upright): frames still take input and draw, but no time
    // passes, scaled or real, and no behaviour, routine, fixed step or posted task runs.
    void set_held(bool held) { held_ = held; }
    bool held() const { return held_; }
    void run_frames(int64_t frames);
    void run_seconds(double unscaled_seconds);
    // The update phase on its own: update() of every live, started behaviour (benchmarks).
    void run_update_phase();
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }

    // Work for the main thread, run in the next input phase (callbacks of outside services).
    // Safe to call from any thread.
    void post(std::function<void()> task);

    // ---- services ----
    Prefs& prefs() { return *prefs_; }
    void set_prefs(std::unique_ptr<Prefs> prefs) { prefs_ = std::move(prefs); }
    Random& random() { return random_; }
    AppServices& app() { return app_; }

    template <class M>
    M& module() {
        auto it = modules_by_type_.find(typeid(M));
        if (it != modules_by_type_.end()) return static_cast<M&>(*it->second);
        auto m = std::make_unique<M>(*this);
        M& ref = *m;
        modules_by_type_[typeid(M)] = m.get();
        modules_.push_back(std::move(m));
        return ref;
    }
    template <class M>
    M* find_module() const {
        auto it = modules_by_type_.find(typeid(M));
        return it == modules_by_type_.end() ? nullptr : static_cast<M*>(it->second);
    }

    // ---- objects ----
    SceneObject& create_object(std::string name, SceneObject* parent = nullptr);
    // Deep copy of a live object or a prefab asset, with its components' current field values.
    // References inside the copied hierarchy point at the copies.
    SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject* instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                             SceneObject* parent = nullptr);
    // Takes effect at the end of the frame, or after `delay` scaled seconds.
    void destroy(SceneObject& object, float delay = 0);
    void destroy(Component& component, float delay = 0);
    void keep_across_loads(SceneObject& object);

    // Active objects by name, or by a path of names from the top level ("Canvas/Panel/Start").
    SceneObject* find(std::string_view name_or_path) const;
    SceneObject* find_with_tag(std::string_view tag) const;
    std::vector<SceneObject*> find_all_with_tag(std::string_view tag) const;
    template <class T>
    T* find_object_of_type() const {
        std::vector<Component*> found = live_components<T>(false);
        return found.empty() ? nullptr : dynamic_cast<T*>(index_.first(found));
    }
    template <class T>
    std::vector<T*> find_objects_of_type(bool include_inactive = false) const {
        std::vector<Component*> found = live_components<T>(include_inactive);
        index_.sort(found);
        std::vector<T*> out;
        out.reserve(found.size());
        for (Component* c : found) out.push_back(dynamic_cast<T*>(c));
        return out;
    }
    // Every object of the running scene and the kept ones, depth-first in scene order; stop by returning
    // false.
    void visit_objects(const std::function<bool(SceneObject&)>& fn) const;
    const std::vector<SceneObject*>& roots() const { return roots_; }

    // ---- scenes ----
    // The build index from assets/scenes/build.json.
    const std::vector<std::string>& build_scenes() const { return build_scenes_; }
    int build_index_of(std::string_view name) const;
    // Queue a load; it happens at the end of the frame. False (and logged) for an unknown scene.
    bool load_scene(const std::string& name);
    bool load_scene(int build_index);
    // Queued loads in steps over frames instead (the browser's window, where one frame's callback holds
    // the page): the file is read and parsed at the end of the frame that asked, its objects are built
    // a slice of time at a time at the end of the next frames, and the new scene replaces the old one
    // in the frame after the last. Off (headless runs, replays), a load happens in the frame that asked.
    void set_staged_loads(bool on) { staged_loads_ = on; }
    // Loads at once, replacing the running scene.
    Result<> load_scene_now(const std::string& name);
    // Loads a scene file that need not be in the build index (tests, tools).
    Result<> load_scene_file(const std::filesystem::path& file, const std::string& name = "");
    const SceneInfo& active_scene() const { return scene_; }
    // "unknown scene 'X'", saying when the file is there but not in the build index, or which listed
    // scene the name is near.
    std::string unknown_scene_message(const std::string& name) const;
    // The names of assets/prefabs/*.json.
    std::vector<std::string> prefab_names() const;

    using ListenerId = uint64_t;
    // Called after every scene load, once the new objects are awake and enabled. A listener with an
    // owner is dropped when the owner is destroyed.
    ListenerId add_scene_loaded_listener(std::function<void(const SceneInfo&)> fn,
                                         const Object* owner = nullptr);
    void remove_scene_loaded_listener(ListenerId id);

    // The prefab asset assets/prefabs/NAME.json (cached).
    Result<Ref<SceneObject>> load_prefab(const std::string& name);
    // Builds a prefab asset from JSON text (tests).
    Result<Ref<SceneObject>> load_prefab_text(const std::string& name, const std::string& text);

    // ---- state read-out ----
    // The scene, the clocks, the preferences and the object tree, as the driver's --dump prints it,
    // and every section added below. `full` adds each object's world position, rotation (Euler
    // degrees) and scale and each component's field values (--dump-full).
    json dump_state(bool full = false) const;
    // Layers above the engine add their own part of the dump under a name of their own; a later
    // section of the same name replaces the earlier one. Class-wide, as the layers are.
    using DumpSection = std::function<json(const Engine&)>;
    static void add_dump_section(const std::string& name, DumpSection section);

    // Implementation details used by the loader and the components.
    std::vector<SceneObject*>& roots_mutable() { return roots_; }
    void adopt(StagedTree&& tree, SceneObject* parent);
    RoutineScheduler& routines() { return *routines_; }
    void queue_start(Behaviour& b);
    void behaviour_enabled_changed(Behaviour& b);
    void object_activation_changed(SceneObject& o);
    void component_attached(Component& c);
    // Into the behaviour list and the frame-call lists its type has; out of them all, in order.
    void add_behaviour(Behaviour& b);
    template <class Pred>
    void erase_behaviours(Pred pred) {
        std::erase_if(behaviours_, pred);
        std::erase_if(fixed_updaters_, pred);
        std::erase_if(updaters_, pred);
        std::erase_if(late_updaters_, pred);
    }
    void object_retagged(SceneObject& o, std::string_view old_tag) { index_.retag(o, old_tag); }

  private:
    std::vector<SceneObject*> find_all_with_tag_unordered(std::string_view tag) const;
    // Live components that are a T, unordered; those of inactive objects only when asked.
    template <class T>
    std::vector<Component*> live_components(bool include_inactive) const {
        std::vector<Component*> out;
        for (const TypeBucket* b : index_.buckets(
                 typeid(T), +[](Component* c) { return dynamic_cast<T*>(c) != nullptr; }))
            for (Component* c : b->items)
                if (include_inactive || c->object().active_in_hierarchy()) out.push_back(c);
        return out;
    }
    friend class ObjectPool;  // keeps spare copies outside the scene (object_pool.h)
    void run_fixed_steps();
    void run_pending_starts();
    void end_of_frame();
    void destroy_marked();
    // Every live component of the object goes off (on_disable), as before a removal.
    void switch_off_components(SceneObject& o);
    void destroy_now(SceneObject& o);
    void destroy_now(const std::vector<SceneObject*>& roots);
    void destroy_component_now(Component& c);
    // Out of the owning list by swap-and-pop; the caller frees it or keeps it (the pool).
    std::unique_ptr<SceneObject> take_owned(SceneObject& o);
    void unload_scene();
    void replace_scene(StagedTree&& tree, SceneInfo info);
    void activate_tree(SceneObject& root);
    void deactivate_tree(SceneObject& root);
    void run_due_delayed_destroys();
    void run_posted();
    // The scenes' build order from scenes/build.json, or why it cannot be read.
    Result<> load_build_index();
    // Makes this the engine that the static services (Time, prefs, random) read.
    void make_current();

    EngineConfig config_;
    Clock clock_;
    std::unique_ptr<Prefs> prefs_;
    Random random_;
    AppServices app_;
    std::vector<std::unique_ptr<EngineModule>> modules_;
    std::unordered_map<std::type_index, EngineModule*> modules_by_type_;

    std::vector<std::unique_ptr<SceneObject>> objects_;  // every live object, roots and children
    std::vector<SceneObject*> roots_;                    // top-level objects in scene order
    std::vector<Behaviour*> behaviours_;                 // every behaviour of a live object
    // The same behaviours in the same order, each list only those whose type has that frame call.
    std::vector<Behaviour*> fixed_updaters_, updaters_, late_updaters_;
    ObjectIndex index_;  // objects by tag, components by type
    std::vector<Ref<Behaviour>> pending_starts_;
    std::vector<SceneObject*> marked_objects_;
    std::vector<Component*> marked_components_;
    struct DelayedDestroy {
        std::shared_ptr<Life> target;
        double due;
    };
    std::vector<DelayedDestroy> delayed_destroys_;
    bool behaviours_dirty_ = false;
    bool held_ = false;

    std::unique_ptr<RoutineScheduler> routines_;

    std::vector<std::string> build_scenes_;
    SceneInfo scene_;
    std::optional<SceneInfo> pending_load_;
    bool staged_loads_ = false;
    std::unique_ptr<struct StagedLoad> staged_;
    void advance_staged_load();
    struct Listener {
        ListenerId id;
        std::function<void(const SceneInfo&)> fn;
        std::shared_ptr<Life> owner;  // null: no owner
    };
    std::vector<Listener> listeners_;
    ListenerId next_listener_ = 1;

    struct PrefabAsset {
        std::vector<std::unique_ptr<SceneObject>> objects;
        SceneObject* root = nullptr;
    };
    std::unordered_map<std::string, std::unique_ptr<PrefabAsset>> prefabs_;
    std::vector<std::string> prefabs_loading_;  // cycle guard

    std::mutex posted_mutex_;
    std::vector<std::function<void()>> posted_;
};

// Short-hands for the running engine.
inline Prefs& prefs() {
    return Engine::current().prefs();
}
inline Random& random() {
    return Engine::current().random();
}
inline AppServices& app() {
    return Engine::current().app();
}

}  // namespace engine
