/*
 * Turns parsed scene and prefab JSON into staged objects and copies object trees. A scene goes
 * through begin_scene, build_roots until it returns true, then finish_scene; build_object does the
 * work, recursing through children and cloning prefabs where an entry names one. References
 * between objects are only queued while fields are read, and resolve() fills them in once every
 * object exists, so an entry may refer to one further down the file. The finished tree is moved
 * out of the builder, whose ids and path records belong to that one build. A failure throws,
 * unless errors are being collected, when attempt() records it and the build goes on.
 */
#include "engine/core/scene_loader.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/suggest.h"

namespace engine {

namespace {

// Fails on the first key outside `allowed`, so a misspelt key is an error and not silently
// ignored. Callers make sure `entry` is an object first: it.key() throws for any other kind of
// value.
void check_keys(const json& entry, std::initializer_list<const char*> allowed, const ReadContext& ctx,
                const char* what) {
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) ctx.fail("unknown key '" + it.key() + "' in " + what);
    }
}

// Scene and prefab files may say which format they are written in; without it they are format 1.
constexpr int kFileFormat = 1;

// A file marked 2 passes the range check but is refused as newer than 1. The two messages keep a
// malformed number apart from a file made for a later build.
void check_format(const json& doc, const ReadContext& ctx) {
    if (!doc.contains("format")) return;
    const json& f = doc["format"];
    const Result<int64_t> format = json_to_integer(f, 1, std::numeric_limits<int>::max());
    if (!format) ctx.fail("\"format\" is a whole number from 1");
    if (*format > kFileFormat)
        ctx.fail("the file is format " + f.dump() + ", newer than format " + std::to_string(kFileFormat) +
                 " that this build reads");
}

// A type the registry lacks: either its layer is not part of this program, or the layer forgot it.
std::string unknown_type(const std::string& type) {
    const char* layer = catalogued_layer(type);
    // In no layer's catalogue: most likely a typing error, so the nearest registered names are
    // offered.
    if (!layer)
        return "unknown component type '" + type + "'" +
               did_you_mean(type, TypeRegistry::instance().type_names());
    if (!TypeRegistry::instance().layer_registered(layer))
        return "component type '" + type + "' belongs to the " + layer +
               " layer, which this program does not register";
    return "component type '" + type + "' is missing from the " + layer + " layer's register_types()";
}

// Leaves the component and field names empty; callers fill them in as they go deeper, so a message
// names just as much as is known at that point.
ReadContext context(const std::string& file, const std::string& path, SceneBuilder* b) {
    ReadContext ctx;
    ctx.file = file;
    ctx.object_path = path;
    ctx.builder = b;
    return ctx;
}
}  // namespace

// Without an error list the exception passes straight through, so a false return happens only
// while collecting. Nothing is rolled back on failure: a component whose field did not read stays
// on its object, with the fields read before it.
bool SceneBuilder::attempt(const std::function<void()>& part) {
    if (!errors_) {
        part();
        return true;
    }
    // Only LoadError is recorded; any other exception still ends the build.
    try {
        part();
        return true;
    } catch (const LoadError& e) {
        errors_->push_back(e.what());
        return false;
    }
}

// Takes the context by value because read_fields goes on changing its own for the next field.
// `ref` must hold a string, and its text is copied, so the JSON may be gone by the time resolve()
// runs.
void SceneBuilder::defer(const json& ref, ReadContext ctx, std::function<std::string(SceneObject&)> assign) {
    // The first name is the top-level field as read_fields set it, the same name
    // report_unset_required looks up. This has to come before the move of ctx below.
    if (!ctx.fields.empty())
        referenced_.insert(field_key(ctx.object_path, ctx.component, ctx.fields.front()));
    pending_.push_back({ref.get<std::string>(), std::move(ctx), std::move(assign)});
}

// The loop is needed even with an endless budget, since build_roots cuts it to an hour per call.
StagedTree SceneBuilder::build_scene(const json& doc) {
    begin_scene(doc);
    while (!build_roots(std::numeric_limits<double>::infinity())) {
    }
    return finish_scene();
}

// These checks run outside attempt(), so a malformed document throws even while errors are
// collected. Only a pointer to the list is kept, not a copy.
void SceneBuilder::begin_scene(const json& doc) {
    ReadContext ctx = context(file_, "", this);
    if (!doc.is_object()) ctx.fail("a scene is an object with a list \"objects\"");
    check_keys(doc, {"format", "objects", "comment"}, ctx, "a scene");
    check_format(doc, ctx);
    if (!doc.contains("objects") || !doc["objects"].is_array()) ctx.fail("a scene needs a list \"objects\"");
    scene_objects_ = &doc["objects"];
    next_root_ = 0;
}

// The time is checked after each root, so a call always makes progress. With three roots and a
// budget of 0, the calls build one each and return false, false, true. A single large root is
// never split and can overrun the budget.
bool SceneBuilder::build_roots(double seconds) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(std::min(seconds, 3600.0));
    const json& list = *scene_objects_;
    do {
        if (next_root_ >= list.size()) return true;
        // The index moves on before the build, so a root that fails is not tried again by the next
        // call.
        const json& entry = list[next_root_++];
        attempt([&] { tree_.roots.push_back(build_object(entry, nullptr, "")); });
    } while (std::chrono::steady_clock::now() < until);
    return next_root_ >= list.size();
}

// References are resolved before the unset ones are looked for; the other way round, each queued
// field would still be empty when tested. After this, build_roots needs a new begin_scene, as the
// list pointer is cleared.
StagedTree SceneBuilder::finish_scene() {
    scene_objects_ = nullptr;
    resolve();
    report_unset_required();
    return std::move(tree_);
}

// Required fields left empty are not reported here. Instances of the prefab placed in a scene are
// cloned into that scene's tree, and finish_scene checks them there.
StagedTree SceneBuilder::build_prefab(const json& doc) {
    attempt([&] {
        if (doc.is_object() && doc.contains("format")) {
            check_format(doc, context(file_, "", this));
            // build_object refuses "format" as an unknown key, so it is taken out of a copy, `doc`
            // being const. This keeps the key legal at the top of the file only, not in nested
            // entries.
            json object = doc;
            object.erase("format");
            tree_.roots.push_back(build_object(object, nullptr, ""));
        } else {
            tree_.roots.push_back(build_object(doc, nullptr, ""));
        }
    });
    resolve();
    return std::move(tree_);
}

// Creates or clones the object first, then applies the entry in a fixed order: tag, active, id,
// transform, overrides, components, children. Overrides come before the entry's own components and
// children, so they find only what the prefab brought.
SceneObject* SceneBuilder::build_object(const json& entry, SceneObject* parent,
                                        const std::string& parent_path) {
    // A name that is not a string counts as missing: a plain object then fails below, while a
    // prefab instance keeps the prefab's name.
    std::string name = entry.is_object() && entry.contains("name") && entry["name"].is_string()
                           ? entry["name"].get<std::string>()
                           : "";
    const bool is_instance = entry.is_object() && entry.contains("prefab");
    // Until the object exists, messages name it as the file does: its name, else its prefab's.
    std::string label = name;
    if (label.empty() && is_instance && entry["prefab"].is_string())
        label = entry["prefab"].get<std::string>();
    if (label.empty()) label = "?";
    ReadContext ctx = context(file_, parent_path.empty() ? label : parent_path + "/" + label, this);
    if (!entry.is_object()) ctx.fail("expected an object entry, got " + json_type_name(entry));
    SceneObject* o = nullptr;
    std::string path;
    if (is_instance) {
        if (!entry["prefab"].is_string()) ctx.fail("\"prefab\" names a prefab");
        const std::string prefab = entry["prefab"].get<std::string>();
        const Result<Ref<SceneObject>> asset = engine_.load_prefab(prefab);
        if (!asset) ctx.fail("prefab '" + prefab + "': " + asset.message());
        // The instance is a copy, so the name, overrides and added components below leave the
        // shared prefab as it was.
        o = clone(**asset, tree_);
        if (!name.empty()) o->name = name;
    } else {
        if (name.empty()) ctx.fail("an object needs a \"name\"");
        auto owned = std::make_unique<SceneObject>(name);
        // The plain pointer stays good after the move, because the list owns objects through
        // unique_ptr and its growth does not move them.
        o = owned.get();
        tree_.objects.push_back(std::move(owned));
    }
    path = parent_path.empty() ? o->name : parent_path + "/" + o->name;
    // From here messages use the object's real name, which for an unnamed instance is the prefab's
    // and may differ from the label used so far.
    ctx.object_path = path;
    if (parent) o->transform().set_parent(&parent->transform(), false);
    check_keys(entry,
               {"name", "tag", "active", "id", "transform", "components", "children", "prefab", "overrides",
                "comment"},
               ctx, "an object entry");

    if (entry.contains("tag")) {
        if (!entry["tag"].is_string()) ctx.fail("\"tag\" is a string");
        o->set_tag(entry["tag"].get<std::string>());
    }
    if (entry.contains("active")) {
        if (!entry["active"].is_boolean()) ctx.fail("\"active\" is true or false");
        o->set_active(entry["active"].get<bool>());
    }
    if (entry.contains("id")) {
        if (!entry["id"].is_string()) ctx.fail("\"id\" is a string");
        const std::string id = entry["id"].get<std::string>();
        // Ids are unique across the whole file, not just among siblings. Cloning adds none, so ids
        // written inside a prefab's own file cannot be referred to from here.
        if (ids_.count(id)) ctx.fail("the id '" + id + "' is used twice");
        ids_[id] = o;
    }
    if (entry.contains("transform")) read_transform(*o, entry["transform"], path);
    if (entry.contains("overrides")) {
        if (!is_instance) ctx.fail("\"overrides\" belong to prefab instances");
        const json& list = entry["overrides"];
        if (!list.is_array()) ctx.fail("\"overrides\" is a list");
        // Each override is its own attempt, so when collecting, a bad one does not hide errors in
        // those after it.
        for (const auto& ov : list) attempt([&] { apply_override(*o, ov, ctx, path); });
    }
    if (entry.contains("components")) read_components(*o, entry["components"], path);
    if (entry.contains("children")) {
        if (!entry["children"].is_array()) ctx.fail("\"children\" is a list");
        for (const auto& child : entry["children"]) attempt([&] { build_object(child, o, path); });
    }
    return o;
}

// One entry of a prefab instance's "overrides": a child's transform, or field values of one of the
// instance's components.
void SceneBuilder::apply_override(SceneObject& o, const json& ov, const ReadContext& ctx,
                                  const std::string& path) {
    // A copy, since the path and component change for each override. For an instance at
    // "Level/Robot" and object "Arm/Hand", messages name "Level/Robot/Arm/Hand".
    ReadContext octx = ctx;
    if (!ov.is_object()) octx.fail("an override is an object");
    check_keys(ov, {"object", "component", "fields", "transform", "comment"}, octx, "an override");
    SceneObject* target = &o;
    // With "object" missing or empty, the override applies to the instance's root.
    if (ov.contains("object") && ov["object"].is_string() && !ov["object"].get<std::string>().empty()) {
        Transform* t = o.transform().find(ov["object"].get<std::string>());
        if (!t) {
            std::vector<std::string> inside;
            // Gathers every path below the instance, written relative to it as "object" is, to
            // suggest a near match.
            std::function<void(const Transform&, const std::string&)> walk = [&](const Transform& at,
                                                                                 const std::string& p) {
                for (const Transform* c : at.children()) {
                    const std::string cp = p.empty() ? c->object().name : p + "/" + c->object().name;
                    inside.push_back(cp);
                    walk(*c, cp);
                }
            };
            walk(o.transform(), "");
            octx.fail("the prefab has no object '" + ov["object"].get<std::string>() + "'" +
                      did_you_mean(ov["object"].get<std::string>(), inside));
        }
        target = &t->object();
        octx.object_path = path + "/" + ov["object"].get<std::string>();
    }
    // A child of the instance moved, turned or scaled: its transform, as an object entry writes
    // it.
    if (ov.contains("transform")) {
        read_transform(*target, ov["transform"], octx.object_path);
        // A transform alone is a complete override. If "fields" is also there, control goes on,
        // and a missing component is then an error.
        if (!ov.contains("component") && !ov.contains("fields")) return;
    }
    if (!ov.contains("component") || !ov["component"].is_string())
        octx.fail("an override names a component (or gives a \"transform\")");
    const std::string type = ov["component"].get<std::string>();
    octx.component = type;
    const TypeInfo* info = TypeRegistry::instance().find(type);
    if (!info) octx.fail(unknown_type(type));
    Component* c = nullptr;
    for (auto& comp : target->components()) {
        const Component& held = *comp;
        // The match is on the exact type, so naming a base type does not find a component derived
        // from it. With several of the same type, the first one is overridden.
        if (std::type_index(typeid(held)) == info->type) {
            c = comp.get();
            break;
        }
    }
    if (!c) octx.fail("the object has no component '" + type + "' to override");
    if (ov.contains("fields")) read_fields(*c, *info, ov["fields"], octx);
}

// Writes only the parts that are given. In an instance or an override, the others keep the values
// copied from the prefab.
void SceneBuilder::read_transform(SceneObject& o, const json& t, const std::string& path) {
    ReadContext ctx = context(file_, path, this);
    ctx.component = "transform";
    if (!t.is_object()) ctx.fail("\"transform\" is an object");
    check_keys(t, {"position", "rotation", "scale"}, ctx, "a transform");
    Transform& tr = o.transform();
    if (t.contains("position")) {
        ctx.fields = {"position"};
        FieldCodec<Vec3>::read(t["position"], tr.local_position, ctx);
    }
    if (t.contains("rotation")) {
        ctx.fields = {"rotation"};
        FieldCodec<Quat>::read(t["rotation"], tr.local_rotation, ctx);
    }
    if (t.contains("scale")) {
        ctx.fields = {"scale"};
        FieldCodec<Vec3>::read(t["scale"], tr.local_scale, ctx);
    }
}

void SceneBuilder::read_components(SceneObject& o, const json& list, const std::string& path) {
    ReadContext ctx = context(file_, path, this);
    if (!list.is_array()) ctx.fail("\"components\" is a list");
    for (const auto& entry : list)
        attempt([&] {
            // Each entry gets a fresh copy, so one component's name does not turn up in messages
            // about the next.
            ReadContext cctx = ctx;
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
                cctx.fail("a component entry is an object with a \"type\"");
            const std::string type = entry["type"].get<std::string>();
            cctx.component = type;
            check_keys(entry, {"type", "enabled", "fields", "comment"}, cctx, "a component entry");
            const TypeInfo* info = TypeRegistry::instance().find(type);
            if (!info) cctx.fail(unknown_type(type));
            if (!info->create) cctx.fail("component type '" + type + "' cannot be created from data");
            Component& ref = o.add_component(info->create());
            if (entry.contains("enabled")) {
                if (!entry["enabled"].is_boolean()) cctx.fail("\"enabled\" is true or false");
                // On a component that is not a Behaviour, "enabled" must still be a boolean but
                // has no effect.
                if (auto* b = dynamic_cast<Behaviour*>(&ref)) b->set_enabled(entry["enabled"].get<bool>());
            }
            if (entry.contains("fields")) read_fields(ref, *info, entry["fields"], cctx);
        });
}

// Sets only the fields named, leaving the rest at their defaults or prefab values. Reading a
// reference merely queues it, so success here does not mean that its target exists.
void SceneBuilder::read_fields(Component& c, const TypeInfo& info, const json& fields, ReadContext& ctx) {
    if (!fields.is_object()) ctx.fail("\"fields\" is an object of field values");
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        ctx.fields = {it.key()};
        const bool read = attempt([&] {
            const FieldInfo* f = info.find_field(it.key());
            if (!f) {
                std::vector<std::string> names;
                for (const FieldInfo* field : info.all_fields()) names.push_back(field->name);
                ctx.fail("unknown field of " + info.name + did_you_mean(it.key(), names) +
                         " (fields: " + join_names(names) + ")");
            }
            f->read(&c, it.value(), ctx);
        });
        // Marks the component so that report_unset_required skips it: a required field may be
        // empty only because it failed to read, which already has a message.
        if (!read) failed_.insert(&c);
    }
    ctx.fields.clear();
}

// Paths start at a root, not at the object that refers. "Robot/Arm/Hand" looks for a root "Robot",
// then "Arm/Hand" below it. If several roots share the name, one lacking the rest is passed over
// for the next.
SceneObject* SceneBuilder::find_path(const std::string& path) const {
    const size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (SceneObject* r : tree_.roots)
        if (r->name == head) {
            if (slash == std::string::npos) return r;
            if (Transform* t = r->transform().find(path.substr(slash + 1))) return &t->object();
        }
    return nullptr;
}

std::vector<std::string> SceneBuilder::object_paths() const {
    std::vector<std::string> out;
    std::function<void(const SceneObject&, const std::string&)> walk = [&](const SceneObject& o,
                                                                           const std::string& prefix) {
        const std::string p = prefix.empty() ? o.name : prefix + "/" + o.name;
        out.push_back(p);
        for (const Transform* c : o.transform().children()) walk(c->object(), p);
    };
    for (const SceneObject* r : tree_.roots) walk(*r, "");
    return out;
}

// A reference takes one of three forms: "prefab:Name" gives the prefab asset itself, not a copy;
// "#door" gives the object with id "door"; anything else is a path from a root.
void SceneBuilder::resolve() {
    for (auto& p : pending_)
        attempt([&] {
            SceneObject* target = nullptr;
            if (p.ref.rfind("prefab:", 0) == 0) {
                const Result<Ref<SceneObject>> asset = engine_.load_prefab(p.ref.substr(7));
                if (!asset) p.ctx.fail("prefab '" + p.ref.substr(7) + "': " + asset.message());
                target = asset->get();
            } else if (!p.ref.empty() && p.ref[0] == '#') {
                auto it = ids_.find(p.ref.substr(1));
                if (it == ids_.end()) p.ctx.fail("dangling reference '" + p.ref + "': no object has that id");
                target = it->second;
            } else {
                target = find_path(p.ref);
                if (!target)
                    p.ctx.fail("dangling reference '" + p.ref + "': no object has that path" +
                               did_you_mean(p.ref, object_paths()));
            }
            // The assigner returns an empty string when it accepts the target, otherwise the
            // reason it does not.
            const std::string error = p.assign(*target);
            if (!error.empty()) p.ctx.fail("reference '" + p.ref + "': " + error);
        });
    pending_.clear();
}

std::string SceneBuilder::field_key(const std::string& path, const std::string& component,
                                    const std::string& field) {
    // The line breaks keep the parts from running together: path "A" with component "BC" and path
    // "AB" with component "C" give different keys.
    return path + '\n' + component + '\n' + field;
}

// A required reference left empty is named, not refused: the scene still loads, and the component skips
// what it lacks. One the file names but that did not resolve has had its own message.
void SceneBuilder::report_unset_required() {
    for (const auto& o : tree_.objects)
        for (const auto& c : o->components()) {
            const TypeInfo* info = c->type_info();
            if (!info || failed_.count(c.get())) continue;
            for (const FieldInfo* f : info->all_fields()) {
                if (!f->meta->required || !f->is_null || !f->is_null(c.get())) continue;
                // The key matches only if o->path() is the same text as the object_path in use
                // when the field was read. Renaming or reparenting an object in between would
                // bring a second message for a reference that failed to resolve.
                if (referenced_.count(field_key(o->path(), info->name, f->name))) continue;
                ReadContext ctx = context(file_, o->path(), this);
                ctx.component = info->name;
                ctx.fields = {f->name};
                const std::string message = ctx.location() + ": not set: " + f->wants();
                if (errors_)
                    errors_->push_back(message);
                else
                    log_error(message);
            }
        }
}

// Works in two passes: the first makes all objects and components and maps each original to its
// copy, the second copies field values. In a single pass, a root component that refers to a child
// would find no copy of it yet.
SceneObject* SceneBuilder::clone(const SceneObject& original, StagedTree& into) {
    std::unordered_map<const Object*, Object*> map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    std::function<SceneObject*(const SceneObject&, SceneObject*)> make = [&](const SceneObject& src,
                                                                             SceneObject* parent) {
        auto owned = std::make_unique<SceneObject>(src.name);
        SceneObject* o = owned.get();
        into.objects.push_back(std::move(owned));
        o->set_tag(src.tag());
        o->set_active(src.active_self());
        Transform& t = o->transform();
        t.local_position = src.transform().local_position;
        t.local_rotation = src.transform().local_rotation;
        t.local_scale = src.transform().local_scale;
        map[&src] = o;
        map[&src.transform()] = &t;
        if (parent) t.set_parent(&parent->transform(), false);
        for (const auto& c : src.components()) {
            // The transform came with the new object and was filled in above, so adding it again
            // would duplicate it. Components on their way out are not carried over.
            if (c.get() == &src.transform() || c->destroyed() || c->destroy_pending()) continue;
            const TypeInfo* info = c->type_info();
            if (!info || !info->create) {
                log_warning("'" + src.path() + "': a component of an unregistered type was not copied");
                continue;
            }
            Component& n = o->add_component(info->create());
            if (auto* b = dynamic_cast<Behaviour*>(&n))
                b->set_enabled(static_cast<const Behaviour&>(*c).enabled());
            map[c.get()] = &n;
            pairs.emplace_back(c.get(), &n);
        }
        // Children about to be destroyed are left out along with everything below them.
        for (Transform* child : src.transform().children())
            if (!child->object().destroy_pending()) make(child->object(), o);
        return o;
    };
    SceneObject* root = make(original, nullptr);
    CopyContext ctx{&map};
    // Every type_info() here is non-null, as components without one never reached `pairs`.
    for (auto& [src, dst] : pairs)
        for (const FieldInfo* f : src->type_info()->all_fields()) f->copy(dst, src, ctx);
    return root;
}

// The copy has no parent and is put in into.objects but not in into.roots, so listing it as a root
// or giving it a parent is up to the caller.
SceneObject* clone_tree(const SceneObject& original, StagedTree& into) {
    return SceneBuilder::clone(original, into);
}

}  // namespace engine
