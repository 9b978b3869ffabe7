/*
 * Turns the state of a running engine into one JSON document, and keeps the table of extra
 * sections that other layers add to it. dump_state() writes the scene, clocks and preferences,
 * walks the object tree from roots_ downwards, and calls the registered sections last with the
 * same engine. The table is shared by all engines in the process, while everything else is read
 * from the engine being dumped.
 */
#include "engine/core/engine.h"

#include "engine/core/registry.h"

#include <map>

namespace engine {

namespace {
std::map<std::string, Engine::DumpSection>& dump_sections() {
    // Created on first use, so a section can be registered from a static initialiser in another
    // source file, whatever order those run in.
    static std::map<std::string, Engine::DumpSection> sections;
    return sections;
}
}  // namespace

void Engine::add_dump_section(const std::string& name, DumpSection section) {
    // An empty function removes the section of that name.
    if (section)
        dump_sections()[name] = std::move(section);
    else
        dump_sections().erase(name);
}

// ---- state read-out ----

namespace {

json vec(const Vec3& v) {
    return json::array({v.x, v.y, v.z});
}

// Field values as the scene format writes them; the transform has its own entry.
json component_values(const Component& c) {
    json entry = {{"type", c.type_info() ? c.type_info()->name : std::string("?")}};
    if (auto* b = dynamic_cast<const Behaviour*>(&c)) entry["enabled"] = b->enabled();
    json fields = json::object();
    // A component without type information still gets an entry, with type "?" and an empty field
    // object.
    if (const TypeInfo* info = c.type_info())
        for (const FieldInfo* f : info->all_fields()) fields[f->name] = f->write(&c);
    entry["fields"] = fields;
    return entry;
}

}  // namespace

json Engine::dump_state(bool full) const {
    json out;
    out["scene"] = {{"name", scene_.name}, {"build_index", scene_.build_index}};
    out["time"] = {{"time", clock_.time},
                   {"unscaled_time", clock_.unscaled_time},
                   {"delta", clock_.delta},
                   {"unscaled_delta", clock_.unscaled_delta},
                   {"fixed_delta", clock_.fixed_delta},
                   {"fixed_time", clock_.fixed_time},
                   {"scale", clock_.scale},
                   {"frame_count", clock_.frame}};
    json prefs = json::object();
    for (const auto& [k, v] : prefs_->values()) {
        if (std::holds_alternative<int32_t>(v))
            prefs[k] = {{"type", "int"}, {"value", std::get<int32_t>(v)}};
        else
            prefs[k] = {{"type", "float"}, {"value", std::get<float>(v)}};
    }
    out["prefs"] = prefs;
    // Held in a std::function because the lambda calls itself for the children; a plain auto
    // lambda could not name itself here.
    std::function<json(const SceneObject&)> node = [&](const SceneObject& o) {
        json n = {{"name", o.name},
                  {"tag", o.tag()},
                  {"active", o.active_self()},
                  {"active_in_hierarchy", o.active_in_hierarchy()}};
        json comps = json::array();
        for (const auto& c : o.components()) {
            // The transform is left out of both component lists; its world values go under "world"
            // when full is set.
            if (c.get() == &o.transform()) continue;
            const TypeInfo* info = c->type_info();
            comps.push_back(info ? info->name : std::string("?"));
        }
        n["components"] = comps;
        if (o.kept_across_loads()) n["kept"] = true;
        if (full) {
            const Transform& t = o.transform();
            n["world"] = {{"position", vec(t.position())},
                          {"rotation", vec(t.euler_angles())},
                          {"scale", vec(t.lossy_scale())}};
            json values = json::array();
            for (const auto& c : o.components())
                if (c.get() != &o.transform()) values.push_back(component_values(*c));
            n["component_fields"] = values;
        }
        // Starts as an explicit array so that an object without children gives [] and not null.
        json kids = json::array();
        for (const Transform* t : o.transform().children()) kids.push_back(node(t->object()));
        n["children"] = kids;
        return n;
    };
    json objects = json::array();
    for (const SceneObject* r : roots_) objects.push_back(node(*r));
    out["objects"] = objects;
    // Sections are written in name order, as the map keeps them, and after the built-in keys, so
    // they must not reuse a name such as "scene" or "objects".
    for (const auto& [name, section] : dump_sections()) out[name] = section(*this);
    return out;
}

}  // namespace engine
