#pragma once
// Scene objects, their transforms and the components attached to them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Engine;
class SceneObject;
class ObjectPool;
class Transform;
class Collider;
struct Collision;
class Gui;
struct TypeInfo;
struct TypeBucket;

// The base of everything attached to a scene object.
class Component : public Object {
  public:
    ~Component() override;

    SceneObject& object() const { return *object_; }
    // Kept beside the object, so a read of the pose does not go through the object first.
    Transform& transform() const { return *transform_; }
    Engine& engine() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool compare_tag(std::string_view tag) const;
    template <class T>
    T* get_component() const;

    // The registered type of this component (null for an unregistered type).
    const TypeInfo* type_info() const;

    // Lifecycle: called by the engine (see the frame order in docs/ARCHITECTURE.md).
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}

    bool awoken() const { return awoken_; }
    bool destroy_pending() const { return destroy_pending_; }
    // Gone from the scene: its on_destroy() has run (or it was removed before it woke).
    bool destroyed() const { return destroyed_; }
    // Awake, on an object active in the hierarchy, and (for behaviours) enabled.
    bool is_live() const { return live_; }

  private:
    friend class CoreAccess;  // the engine core's one way in (core_access.h)
    SceneObject* object_ = nullptr;
    Transform* transform_ = nullptr;  // the object's
    uint32_t pending_invokes_ = 0;    // invocations the scheduler holds for this component
    TypeBucket* bucket_ = nullptr;    // the engine's index of live components by type
    uint32_t bucket_slot_ = 0;
    bool awoken_ = false;
    bool live_ = false;
    bool destroy_pending_ = false;
    bool destroyed_ = false;
};

class Routine;
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// A component with an enabled flag and the per-frame callbacks. It is live while it is enabled and
// its object is active in the hierarchy; the engine calls only live behaviours.
class Behaviour : public Component {
  public:
    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    bool started() const { return started_; }

    virtual void start() {}
    virtual void update() {}
    virtual void fixed_update() {}
    virtual void late_update() {}
    virtual void on_gui(Gui&) {}
    virtual void on_trigger_enter(Collider&) {}
    virtual void on_trigger_stay(Collider&) {}
    virtual void on_trigger_exit(Collider&) {}
    virtual void on_collision_enter(const Collision&) {}

    // Routines run until they finish, are stopped, or the object is deactivated or destroyed.
    RoutineHandle start_routine(Routine routine);
    void stop_routine(RoutineHandle handle);
    void stop_all_routines();

    // Calls the method registered under `method` on this component once, after `delay` scaled seconds.
    void invoke(const std::string& method, float delay);
    void cancel_invoke();
    void cancel_invoke(const std::string& method);
    bool is_invoking(const std::string& method) const;

  private:
    friend class CoreAccess;
    void refresh_runnable() { runnable_ = is_live() && started_; }
    uint8_t frame_hooks_ = 0;  // the engine's cache of its type's frame_hooks_of (0: not looked up yet)
    bool enabled_ = true;
    bool started_ = false;
    bool start_queued_ = false;
    bool runnable_ = false;  // live and started: the update loops test only this
    int routines_ = 0;
};

// Which of the per-frame calls a behaviour type overrides. The engine's frame loops visit only the
// behaviours whose type has the call: most components (colliders, emitters, agents) have none, and a
// visit to each of them every step is a read of memory the frame has no other use for.
enum FrameHook : uint8_t {
    kFixedUpdateHook = 1,
    kUpdateHook = 2,
    kLateUpdateHook = 4,
    kEveryFrameHook = 7,  // a type the registry does not know: it may have any of them
    kFrameHooksKnown = 8,
};
template <class T>
constexpr uint8_t frame_hooks_of() {
    using Plain = void (Behaviour::*)();
    return (std::is_same_v<decltype(&T::fixed_update), Plain> ? 0 : kFixedUpdateHook) |
           (std::is_same_v<decltype(&T::update), Plain> ? 0 : kUpdateHook) |
           (std::is_same_v<decltype(&T::late_update), Plain> ? 0 : kLateUpdateHook);
}

class Transform : public Component {
  public:
    Vec3 local_position{0, 0, 0};
    Quat local_rotation{1, 0, 0, 0};
    Vec3 local_scale{1, 1, 1};

    Vec3 position() const;
    void set_position(const Vec3& p);
    Quat rotation() const;
    void set_rotation(const Quat& q);
    Vec3 euler_angles() const { return engine::euler_angles(rotation()); }
    void set_euler_angles(const Vec3& e) { set_rotation(euler(e)); }
    Vec3 local_euler_angles() const { return engine::euler_angles(local_rotation); }
    void set_local_euler_angles(const Vec3& e) { local_rotation = euler(e); }
    Vec3 lossy_scale() const;

    Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
    Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
    Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }

    void translate(const Vec3& d, bool world_space = false);
    void rotate(const Vec3& euler_degrees, bool world_space = false);
    void look_at(const Vec3& target, const Vec3& up = {0, 1, 0});
    Vec3 transform_point(const Vec3& p) const;
    Vec3 inverse_transform_point(const Vec3& p) const;
    Vec3 transform_direction(const Vec3& d) const;
    glm::mat4 local_to_world() const;

    Transform* parent() const { return parent_; }
    // Moves this object under `parent` (null: the top level), keeping its world pose by default.
    void set_parent(Transform* parent, bool keep_world_pose = true);
    size_t child_count() const { return children_.size(); }
    Transform* child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    const std::vector<Transform*>& children() const { return children_; }
    // A child by name, or a path of names separated by '/'; inactive children included.
    Transform* find(std::string_view path) const;
    Transform& root();
    bool is_child_of(const Transform& other) const;
    // Orders siblings as their list does (see joined_siblings).
    uint64_t sibling_stamp() const { return sibling_stamp_; }

  private:
    friend class CoreAccess;
    // Children only ever join the end of their parent's list (or of the top level), so a number taken
    // from one rising count on joining orders siblings as their list does.
    void joined_siblings();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    uint64_t sibling_stamp_ = 0;
};

class SceneObject : public Object {
  public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject() override;

    std::string name;
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);
    bool compare_tag(std::string_view t) const { return tag_ == t; }

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    SceneObject* parent() const;

    // Adds a component. On an active object of a running scene its awake() and on_enable() run at once.
    // A component belongs to one object: one already attached is refused (std::logic_error).
    template <class T, class... Args>
    T& add_component(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    Component& add_component(std::unique_ptr<Component> c) { return attach(std::move(c)); }

    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (!c->destroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth-first.
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const {
        if (!include_inactive && !active_in_hierarchy_ && engine_ && !asset_) return nullptr;
        if (auto* t = get_component<T>()) return t;
        for (Transform* c : transform_->children())
            if (auto* t = c->object().get_component_in_children<T>(include_inactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const {
        std::vector<T*> out;
        collect_in_children<T>(out, include_inactive);
        return out;
    }
    template <class T>
    T* get_component_in_parent() const {
        for (const SceneObject* o = this; o; o = o->parent())
            if (auto* t = o->get_component<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The path of names from the top level, e.g. "Canvas/Panel/Start".
    std::string path() const;
    Engine* engine() const { return engine_; }
    bool is_asset() const { return asset_; }
    bool kept_across_loads() const { return keep_; }
    bool destroy_pending() const { return destroy_pending_; }

  private:
    friend class CoreAccess;
    Component& attach(std::unique_ptr<Component> c);
    template <class T>
    void collect_in_children(std::vector<T*>& out, bool include_inactive) const {
        if (!include_inactive && !active_in_hierarchy_ && engine_ && !asset_) return;
        for (auto* t : get_components<T>()) out.push_back(t);
        for (Transform* c : transform_->children()) c->object().collect_in_children<T>(out, include_inactive);
    }

    std::vector<std::unique_ptr<Component>> components_;
    std::string tag_ = "Untagged";
    uint32_t tag_slot_ = 0;  // the engine's index of live objects by tag
    bool indexed_ = false;
    bool dying_ = false;      // in the engine's batch of objects being freed
    size_t object_slot_ = 0;  // place in the engine's list of the objects it owns
    Transform* transform_ = nullptr;
    Engine* engine_ = nullptr;  // set once the object is part of a running scene (or an asset)
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool asset_ = false;  // part of a prefab asset: never runs
    bool keep_ = false;
    bool destroy_pending_ = false;
};

template <class T>
T* Component::get_component() const {
    return object_->get_component<T>();
}

}  // namespace engine
