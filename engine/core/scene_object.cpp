/*
 * Keeps the object tree and the poses in it. Components reach their name, tag and engine through
 * the object that owns them, and routine calls go on to the engine's scheduler. Transforms hold
 * just local values and parent links, so world poses are worked out up the parent chain on each
 * call and the world setters convert back through the parent. Changes of parent, tag, component or
 * activity are stored first and then told to the engine, but not for an asset or an object that
 * has no engine yet.
 */
#include "engine/core/scene_object.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>

#include "engine/core/core_access.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/routine_scheduler.h"

namespace engine {

// ---- Component ----

Component::~Component() {
    // Components go before their object's own members, so its name is still there.
    if (object_) life()->name = object_->name;
}

Engine& Component::engine() const {
    // An object outside a running scene has no engine of its own and falls back to the current
    // one. The component must already be bound to an object.
    return object_->engine() ? *object_->engine() : Engine::current();
}
const std::string& Component::name() const {
    return object_->name;
}
const std::string& Component::tag() const {
    return object_->tag();
}
bool Component::compare_tag(std::string_view t) const {
    return object_->compare_tag(t);
}
const TypeInfo* Component::type_info() const {
    return TypeRegistry::instance().find_for(*this);
}

// ---- Behaviour ----

void Behaviour::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    SceneObject& o = object();
    // The flag is set before this call, so the engine finds the new state when it looks.
    if (o.engine() && !o.is_asset()) o.engine()->behaviour_enabled_changed(*this);
}

RoutineHandle Behaviour::start_routine(Routine routine) {
    return engine().routines().start(*this, std::move(routine));
}
void Behaviour::stop_routine(RoutineHandle handle) {
    // An empty handle (id 0) is ignored, so callers may pass one that was never filled.
    if (handle) engine().routines().stop(*this, handle);
}
void Behaviour::stop_all_routines() {
    engine().routines().stop_all(*this);
}
void Behaviour::invoke(const std::string& method, float delay) {
    engine().routines().invoke(*this, method, delay);
}
void Behaviour::cancel_invoke() {
    engine().routines().cancel_invoke(*this, nullptr);
}
void Behaviour::cancel_invoke(const std::string& method) {
    engine().routines().cancel_invoke(*this, &method);
}
bool Behaviour::is_invoking(const std::string& method) const {
    return engine().routines().is_invoking(*this, method);
}

// ---- Transform ----

glm::mat4 Transform::local_to_world() const {
    // Translation, rotation and scale written straight into the matrix: the same numbers as multiplying
    // the three matrices out, without the two products.
    const glm::mat3 r = glm::mat3_cast(local_rotation);
    // Each rotation column is scaled by its own axis, so scale applies first, then rotation, then
    // the move. Unrotated, with scale 2 and position (5, 0, 0), the point (1, 0, 0) lands at (7,
    // 0, 0).
    const glm::mat4 m(Vec4(r[0] * local_scale.x, 0), Vec4(r[1] * local_scale.y, 0),
                      Vec4(r[2] * local_scale.z, 0), Vec4(local_position, 1));
    return parent_ ? parent_->local_to_world() * m : m;
}

Vec3 Transform::position() const {
    // An object's own rotation and scale do not move its origin, so the parent's matrix is enough.
    return parent_ ? Vec3(parent_->local_to_world() * Vec4(local_position, 1.0f)) : local_position;
}

void Transform::set_position(const Vec3& p) {
    local_position = parent_ ? Vec3(glm::inverse(parent_->local_to_world()) * Vec4(p, 1.0f)) : p;
}

Quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * local_rotation : local_rotation;
}

void Transform::set_rotation(const Quat& q) {
    // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
    // removes the rounding error of the product.
    local_rotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
}

Vec3 Transform::lossy_scale() const {
    // Multiplies axis by axis and ignores rotation, so it is inexact for a turned child of an
    // unevenly scaled parent. Under a parent of scale (2, 1, 1), a unit child turned 90 degrees
    // about z still reports (2, 1, 1).
    return parent_ ? parent_->lossy_scale() * local_scale : local_scale;
}

void Transform::translate(const Vec3& d, bool world_space) {
    // A local offset is turned but not scaled: moving by (0, 0, 1) travels one world unit whatever
    // the object's scale.
    set_position(position() + (world_space ? d : rotation() * d));
}

void Transform::rotate(const Vec3& e, bool world_space) {
    // A world turn multiplies on the left of the rotation, a local one on the right; swapping them
    // changes the axes turned about.
    if (world_space)
        set_rotation(glm::normalize(euler(e) * rotation()));
    else
        local_rotation = glm::normalize(local_rotation * euler(e));
}

void Transform::look_at(const Vec3& target, const Vec3& up) {
    const Vec3 d = target - position();
    // A target at the object's own position gives no direction, so the rotation is left alone.
    if (glm::length(d) < 1e-6f) return;
    set_rotation(look_rotation(d, up));
}

Vec3 Transform::transform_point(const Vec3& p) const {
    return Vec3(local_to_world() * Vec4(p, 1.0f));
}
Vec3 Transform::inverse_transform_point(const Vec3& p) const {
    return Vec3(glm::inverse(local_to_world()) * Vec4(p, 1.0f));
}
Vec3 Transform::transform_direction(const Vec3& d) const {
    return rotation() * d;
}

void Transform::set_parent(Transform* parent, bool keep_world_pose) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->is_child_of(*this)) return;  // would make a loop
    // The world pose has to be read while the old parent is still linked, because all three values
    // are computed through it.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossy_scale();
    SceneObject& self = object();
    Engine* e = self.engine();
    if (parent_) {
        std::erase(parent_->children_, this);
    } else if (e && !self.is_asset()) {
        // A top-level object of a running scene is listed in the engine's roots instead of in a
        // parent's children, so it must leave one list and join the other.
        std::erase(e->roots_mutable(), &self);
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
    } else if (e && !self.is_asset()) {
        e->roots_mutable().push_back(&self);
    }
    // The stamp is taken after the object joins the end of its list, which keeps stamps rising in
    // list order.
    joined_siblings();
    if (keep_world_pose) {
        set_position(wp);
        set_rotation(wr);
        // The local scale is the old world scale divided by the new parent's: 6 under a parent of
        // 2 becomes 3. An axis where the parent's scale is 0 takes the world value, avoiding a
        // division by zero.
        const Vec3 ps = parent_ ? parent_->lossy_scale() : Vec3{1, 1, 1};
        local_scale = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    // Comes last, once links and pose are final, since the new parent may differ in whether it is
    // active.
    if (e && !self.is_asset()) e->object_activation_changed(self);
}

void Transform::joined_siblings() {
    static std::atomic<uint64_t> next{1};  // scenes may be staged off the main thread
    // Relaxed order is enough: the count guards no other data, and each call still gets its own
    // number.
    sibling_stamp_ = next.fetch_add(1, std::memory_order_relaxed);
}

Transform* Transform::find(std::string_view path) const {
    // Walks one name at a time: "a/b" finds child "a", then its child "b". At each level the first
    // match is taken with no going back, so a second child named "a" is not searched. An empty
    // path returns this transform.
    const Transform* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->object().name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::is_child_of(const Transform& other) const {
    // Starts at this transform itself, so a transform counts as a child of itself.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// ---- SceneObject ----

SceneObject::SceneObject(std::string n) : name(std::move(n)) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    // The transform is bound here and not through attach(), and is the first entry in components_.
    CoreAccess::bind(*t, *this);
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    life()->name = name;
}

SceneObject* SceneObject::parent() const {
    return transform_->parent() ? &transform_->parent()->object() : nullptr;
}

void SceneObject::set_tag(std::string tag) {
    if (tag == tag_) return;
    // The engine is called after the tag has changed, so the old one is kept to pass along.
    std::string old = std::exchange(tag_, std::move(tag));
    if (engine_ && !asset_) engine_->object_retagged(*this, old);
}

void SceneObject::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    if (engine_ && !asset_) engine_->object_activation_changed(*this);
}

Component& SceneObject::attach(std::unique_ptr<Component> c) {
    if (!c) throw std::logic_error("'" + path() + "': add_component was given no component");
    if (const SceneObject* holder = CoreAccess::holder(*c)) {
        // Its object owns it already: this second owner lets go without freeing it.
        (void)c.release();
        throw std::logic_error("'" + path() + "': the component is already attached to '" + holder->path() +
                               "'");
    }
    // Binding comes before the engine is told, because awake() may run inside that call and use
    // the object.
    CoreAccess::bind(*c, *this);
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (engine_ && !asset_) engine_->component_attached(ref);
    return ref;
}

std::string SceneObject::path() const {
    // Built from the leaf upwards by prepending: "Start", "Panel/Start", "Canvas/Panel/Start".
    std::string p = name;
    for (const SceneObject* o = parent(); o; o = o->parent()) p = o->name + "/" + p;
    return p;
}

}  // namespace engine
