/*
 * Turns a JSON list of steps into actions on the running game. Script::parse checks the list
 * before the run: it matches each step to one row of the kinds table, lets that row's check refuse
 * a bad value, and keeps a pointer to the row. Script::run_due then works through the list in
 * order, calling the row's run function for a step once its time or frame has come. An empty text
 * means success throughout, and other text is the failure message. Most run functions read their
 * values without testing them, relying on the earlier check. A bot step holds back the steps
 * behind it until its level is over.
 */
#include "app/driver/script.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <limits>
#include <ostream>

#include "app/bot/bot.h"
#include "engine/core/events.h"
#include "engine/core/guarded.h"
#include "engine/core/registry.h"
#include "engine/core/suggest.h"
#include "engine/input/input_system.h"
#include "engine/render/window.h"
#include "engine/ui/ui_system.h"

namespace robot_game {

using engine::json;

// What a step kind runs with.
struct StepRun {
    // Needed by the kinds that use the script's own state: "expect_log" reads its log and "bot"
    // starts its bot.
    Script& script;
    engine::Engine& engine;
    // Refers into the script's step list, as `value` does, so that list must not grow or shrink
    // while a step runs.
    const ScriptStep& step;
    const json& value;  // the step's value under its kind's key
    std::ostream& out;
};

namespace {

// Walks from each component's own type up through its bases, so a script may name a base type. The
// first match in component order wins. A component without type information is passed over.
engine::Component* find_component(engine::SceneObject& o, const std::string& type) {
    for (const auto& c : o.components()) {
        const engine::TypeInfo* info = c->type_info();
        for (; info; info = info->base())
            if (info->name == type) return c.get();
    }
    return nullptr;
}

// [x, y, z] into `out`; false for anything else.
bool read_vec3(const json& v, engine::Vec3& out) {
    // Exactly three numbers are needed: [1, 2] and [1, 2, 3, 4] are both refused.
    if (!v.is_array() || v.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        const engine::Result<float> f = engine::json_to_float(v[static_cast<size_t>(i)]);
        if (!f) return false;
        // Written one by one, so a bad third entry leaves the first two already changed. Callers
        // drop the result on false.
        out[i] = *f;
    }
    return true;
}

// The result can be an error because a JSON number may not convert to an argument. Null, lists and
// objects end as an empty argument, but check_call has refused those before a step gets here.
engine::Result<engine::MethodArg> to_arg(const json& v) {
    if (v.is_boolean()) return engine::MethodArg(v.get<bool>());
    if (v.is_number()) return engine::method_arg_from_number(v);
    if (v.is_string()) return engine::MethodArg(v.get<std::string>());
    return engine::MethodArg{};
}

// `o` must be an object, since asking an iterator for its key throws on other JSON values; callers
// test that first. It stops at the first key not allowed and hands it back in `unknown` for the
// message.
bool only_keys(const json& o, std::initializer_list<const char*> allowed, std::string& unknown) {
    for (auto it = o.begin(); it != o.end(); ++it) {
        const std::string& key = it.key();
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; })) {
            unknown = key;
            return false;
        }
    }
    return true;
}

// The key is looked up with contains() first because reading a missing key of a const JSON object
// is undefined.
bool is_text(const json& o, const char* key) {
    return o.contains(key) && o[key].is_string();
}

// Lists each parent before its children, with names joined by slashes: a root A with a child B
// gives "A" and "A/B". It walks the whole scene, which is acceptable because it is called only to
// suggest names after a lookup has failed.
std::vector<std::string> object_paths(engine::Engine& engine) {
    std::vector<std::string> out;
    // A std::function rather than a plain lambda, because the walk calls itself.
    std::function<void(const engine::SceneObject&, const std::string&)> walk =
        [&](const engine::SceneObject& o, const std::string& prefix) {
            const std::string p = prefix.empty() ? o.name : prefix + "/" + o.name;
            out.push_back(p);
            for (const engine::Transform* c : o.transform().children()) walk(c->object(), p);
        };
    for (const engine::SceneObject* r : engine.roots()) walk(*r, "");
    return out;
}

std::string no_object(engine::Engine& engine, const std::string& path) {
    return "no object '" + path + "'" + engine::did_you_mean(path, object_paths(engine));
}

// ---- the kinds of step ----

std::string check_text(const json& v, const std::string& kind) {
    return v.is_string() ? "" : "\"" + kind + "\" is a text";
}

// The comparison includes the JSON type, so 1 and "true" are refused along with false.
std::string check_true(const json& v, const std::string& kind) {
    return v == true ? "" : "\"" + kind + "\" is true (leave the step out otherwise)";
}

// Extra keys are not looked at here, as "call" and "set" each allow different ones and test them
// themselves.
std::string check_target(const json& v, const std::string& kind) {
    if (!v.is_object() || !is_text(v, "object") || !is_text(v, "component"))
        return "\"" + kind + "\" is {\"object\": path, \"component\": type, ...}";
    return "";
}

std::string check_call(const json& v, const std::string& kind) {
    // Must come first: it establishes that the value is an object, which only_keys needs.
    if (std::string problem = check_target(v, kind); !problem.empty()) return problem;
    std::string unknown;
    if (!is_text(v, "method")) return "a call names a \"method\"";
    if (!only_keys(v, {"object", "component", "method", "arg"}, unknown))
        return "a call has no \"" + unknown + "\"";
    // "arg" may be left out, but an explicit null is refused.
    if (v.contains("arg") && !v["arg"].is_boolean() && !v["arg"].is_number() && !v["arg"].is_string())
        return "\"arg\" is true or false, a number or a text";
    return "";
}

std::string check_set(const json& v, const std::string& kind) {
    if (std::string problem = check_target(v, kind); !problem.empty()) return problem;
    std::string unknown;
    // "value" only has to be present, and even null passes. Whether it suits the field is decided
    // when the step runs, once the component is known.
    if (!is_text(v, "field") || !v.contains("value")) return "a set names a \"field\" and a \"value\"";
    if (!only_keys(v, {"object", "component", "field", "value"}, unknown))
        return "a set has no \"" + unknown + "\"";
    return "";
}

const char* const kExpectForm =
    "\"expect\" is {\"object\": path, \"active\": bool, \"exists\": bool} and/or {\"scene\": name}";

std::string check_expect(const json& v, const std::string&) {
    // One of the two keys is enough. {"object": "A"} alone is a full step and means that A must
    // exist.
    if (!v.is_object() || (!v.contains("object") && !v.contains("scene"))) return kExpectForm;
    std::string unknown;
    if (!only_keys(v, {"object", "active", "exists", "scene"}, unknown))
        return "\"expect\" has no \"" + unknown + "\"";
    if (v.contains("object") && !v["object"].is_string()) return "\"object\" is a path";
    if (v.contains("scene") && !v["scene"].is_string()) return "\"scene\" is a name";
    for (const char* flag : {"active", "exists"}) {
        if (!v.contains(flag)) continue;
        if (!v[flag].is_boolean()) return std::string("\"") + flag + "\" is true or false";
        // A flag describes the named object, so {"scene": "a", "active": true} is refused.
        if (!v.contains("object")) return std::string("\"") + flag + "\" needs an \"object\"";
    }
    return "";
}

std::string check_bot(const json& v, const std::string&) {
    return v.is_string() && parse_style(v.get<std::string>()) ? ""
                                                              : std::string("\"bot\" is ") + style_names();
}

// Placements are checked as they run.
std::string check_nothing(const json&, const std::string&) {
    return "";
}

// Sends press, release and click straight to the handlers on the named object. No screen position
// is involved and parents are not tried. Unlike the steps that use find_any, it needs the object
// to be active.
std::string run_click(StepRun& r) {
    const std::string path = r.value.get<std::string>();
    engine::SceneObject* o = r.engine.find(path);
    if (!o)
        return "no active object '" + path + "' to click" +
               engine::did_you_mean(path, object_paths(r.engine));
    bool any = false;
    for (const auto& c : o->components()) {
        auto* h = dynamic_cast<engine::PointerHandler*>(c.get());
        // Components that are not live are skipped, so an object whose handlers are all switched
        // off fails the step below.
        if (!h || !c->is_live()) continue;
        any = true;
        h->on_pointer_down();
        h->on_pointer_up();
        h->on_pointer_click();
    }
    if (!any) return "'" + path + "' has nothing that takes a click";
    return "";
}

// The component a call or a set names, or why there is none.
engine::Component* target_component(StepRun& r, std::string& error) {
    const std::string path = r.value["object"].get<std::string>();
    engine::SceneObject* o = find_any(r.engine, path);
    if (!o) {
        error = no_object(r.engine, path);
        return nullptr;
    }
    const std::string type = r.value["component"].get<std::string>();
    engine::Component* c = find_component(*o, type);
    if (!c) {
        std::vector<std::string> types;
        for (const auto& comp : o->components())
            if (comp->type_info()) types.push_back(comp->type_info()->name);
        error = "'" + path + "' has no component " + type + engine::did_you_mean(type, types) +
                " (it has: " + engine::join_names(types) + ")";
    }
    return c;
}

std::string run_call(StepRun& r) {
    std::string error;
    engine::Component* c = target_component(r, error);
    if (!c) return error;
    const std::string method = r.value["method"].get<std::string>();
    // Tested before the guarded call so that a misspelt method ends the run with a message. Only
    // what the method itself throws is left to the guard.
    if (!c->type_info() || !c->type_info()->find_method(method))
        return r.value["component"].get<std::string>() + " has no method " + method;
    // Without "arg" the method gets an empty argument.
    const engine::Result<engine::MethodArg> arg =
        r.value.contains("arg") ? to_arg(r.value["arg"]) : engine::MethodArg{};
    if (!arg) return "\"arg\": " + arg.message();
    // As the engine calls game code: a throw (a Ref to something gone, say) is logged and the run goes on.
    engine::guarded(*c, "call", [&] { engine::call_method(*c, method, *arg); });
    return "";
}

std::string run_set(StepRun& r) {
    std::string error;
    engine::Component* c = target_component(r, error);
    if (!c) return error;
    const std::string type = r.value["component"].get<std::string>();
    const std::string field = r.value["field"].get<std::string>();
    // Null both for a component without type information and for an unknown field; the message
    // below then lists the fields there are.
    const engine::FieldInfo* f = c->type_info() ? c->type_info()->find_field(field) : nullptr;
    if (!f) {
        std::vector<std::string> names;
        if (c->type_info())
            for (const engine::FieldInfo* fi : c->type_info()->all_fields()) names.push_back(fi->name);
        return type + " has no field " + field + engine::did_you_mean(field, names) +
               " (fields: " + engine::join_names(names) + ")";
    }
    // Tells the field's reader where the value comes from, for its error messages.
    engine::ReadContext ctx;
    ctx.file = "script";
    ctx.object_path = r.value["object"].get<std::string>();
    ctx.component = type;
    ctx.fields = {field};
    // The field's own reader converts the value. A LoadError becomes the step's failure, while
    // other exceptions pass through.
    try {
        f->read(c, r.value["value"], ctx);
    } catch (const engine::LoadError& e) {
        return e.what();
    }
    return "";
}

std::string run_expect_log(StepRun& r) {
    const std::string text = r.value.get<std::string>();
    const engine::CaptureSink* log = r.script.log();
    // A script that was given no log fails here as if the line were missing.
    if (!log || !log->contains(text)) return "expected the log line '" + text + "'";
    return "";
}

std::string run_expect(StepRun& r) {
    const json& e = r.value;
    const bool has_object = e.contains("object");
    const std::string path = has_object ? e["object"].get<std::string>() : std::string();
    engine::SceneObject* o = has_object ? find_any(r.engine, path) : nullptr;
    // An object named without "exists": false must be there, whatever else is checked.
    const bool want = !e.contains("exists") || e["exists"].get<bool>();
    // Both sides are truth values: found or not, against wanted or not. With "exists": false an
    // object that is found fails, and one that is absent passes.
    if (has_object && (o != nullptr) != want)
        return "expected '" + path + "' to " + (o ? "be gone" : "exist");
    if (e.contains("active")) {
        // Reached with no object only when "exists" is false. {"object": "A", "exists": false,
        // "active": false} therefore fails even when A is gone, since an absent object has no
        // active state.
        if (!o) return no_object(r.engine, path);
        // Compares the state in the hierarchy, so an object under an inactive parent counts as
        // inactive.
        if (o->active_in_hierarchy() != e["active"].get<bool>())
            return "expected '" + path + "' to be " + (e["active"].get<bool>() ? "active" : "inactive");
    }
    if (e.contains("scene") && r.engine.active_scene().name != e["scene"].get<std::string>())
        return "expected the scene '" + e["scene"].get<std::string>() + "', running '" +
               r.engine.active_scene().name + "'";
    return "";
}

std::string run_dump(StepRun& r) {
    r.out << r.engine.dump_state().dump(2) << "\n";
    return "";
}

std::string check_flag(const json& v, const std::string& kind) {
    return v.is_boolean() ? "" : "\"" + kind + "\" is true or false";
}

// One finger down, moved or lifted, at shares of the screen from its top-left corner, as the window
// reports a touch screen's fingers.
std::string check_touch(const json& v, const std::string&) {
    std::string unknown;
    // Both ends are included, so 0 and 1 name the screen's edges.
    const auto share = [&](const char* k) {
        return v.contains(k) && v[k].is_number() && v[k].get<double>() >= 0 && v[k].get<double>() <= 1;
    };
    // The order matters: the tests stop at the first failure, so only_keys never sees a value that
    // is not an object.
    if (!v.is_object() || !only_keys(v, {"finger", "x", "y", "held"}, unknown) || !v.contains("finger") ||
        !v["finger"].is_number_integer() || !share("x") || !share("y") || !v.contains("held") ||
        !v["held"].is_boolean())
        return "\"touch\" is {\"finger\": a whole number, \"x\": 0..1 from the left, \"y\": 0..1 from the "
               "top, "
               "\"held\": true or false}";
    return "";
}

std::string run_touch(StepRun& r) {
    // Read when the step runs, so one script fits any screen size.
    const engine::Vec2 screen = r.engine.module<engine::UiSystem>().screen_size;
    const float x = r.value["x"].get<float>(), y = r.value["y"].get<float>();
    // The script measures y from the top and the input system from the bottom, hence the flip. On
    // a 1280x720 screen, x 0.25 and y 0.25 become (320, 540).
    r.engine.module<engine::InputSystem>().touch(
        r.value["finger"].get<int>(), {x * screen.x, (1 - y) * screen.y}, r.value["held"].get<bool>());
    return "";
}

// A key goes down or comes up as the window reports it ("w", "left ctrl", "1": the input map's names).
std::string check_key(const json& v, const std::string&) {
    std::string unknown;
    if (!v.is_object() || !only_keys(v, {"name", "held"}, unknown) || !v.contains("name") ||
        !v["name"].is_string() || v["name"].get<std::string>().empty() || !v.contains("held") ||
        !v["held"].is_boolean())
        return "\"key\" is {\"name\": a key's name, \"held\": true or false}";
    return "";
}

std::string run_key(StepRun& r) {
    r.engine.module<engine::InputSystem>().key_event(r.value["name"].get<std::string>(),
                                                     r.value["held"].get<bool>());
    return "";
}

// false sends the game to the background (the window loses its focus), true brings it back.
std::string run_focus(StepRun& r) {
    r.engine.app().focused = r.value.get<bool>();
    return "";
}

std::string run_quit(StepRun& r) {
    // Only asks for the end. run_due does not test for it, so other steps due in the same call
    // still run before the session stops.
    r.engine.app().quit();
    return "";
}

std::string run_load(StepRun& r) {
    const std::string scene = r.value.get<std::string>();
    if (!r.engine.load_scene(scene)) return r.engine.unknown_scene_message(scene);
    return "";
}

std::string run_screenshot(StepRun& r) {
    // Tested first, since without a window there is no picture to save.
    if (r.engine.headless()) return "a screenshot needs the window (run without --headless)";
    if (!engine::save_screenshot(r.value.get<std::string>()))
        return "cannot save the screenshot '" + r.value.get<std::string>() + "'";
    return "";
}

std::string run_bot(StepRun& r) {
    // check_bot has already refused unknown styles, so the fallback is not expected to apply. The
    // step's planned time goes along as a lower limit for the bot's start time.
    return r.script.start_bot(r.engine, parse_style(r.value.get<std::string>()).value_or(BotStyle::play),
                              r.step.at);
}

// Staging for scripted shots: move an object, or put a prefab copy into the scene.
struct Placement {
    // The zeros stand for a rotation that was not given. "spawn" uses them as they are, while
    // "place" leaves the object's own rotation alone.
    engine::Vec3 at{0, 0, 0}, turn{0, 0, 0};
    std::string name;
};

// Serves "place" with the key "object" and "spawn" with the key "prefab". It does the checking
// that other kinds do in parse, so a mistake here shows only once the step is due. Other keys are
// ignored.
std::string read_placement(const json& v, const char* key, Placement& p) {
    if (!v.is_object() || !v.contains(key) || !v[key].is_string() || !v.contains("position"))
        return std::string("expected {\"") + key +
               "\": name, \"position\": [x, y, z], \"rotation\": [x, y, z]}";
    if (!read_vec3(v["position"], p.at)) return "\"position\" is [x, y, z]";
    if (v.contains("rotation") && !read_vec3(v["rotation"], p.turn))
        return "\"rotation\" is [x, y, z] degrees";
    p.name = v[key].get<std::string>();
    return "";
}

std::string run_place(StepRun& r) {
    Placement p;
    if (std::string error = read_placement(r.value, "object", p); !error.empty()) return error;
    engine::SceneObject* o = find_any(r.engine, p.name);
    if (!o) return "no object '" + p.name + "'";
    o->transform().set_position(p.at);
    // Set only when given; otherwise the zeros in `turn` would undo the rotation the object
    // already has.
    if (r.value.contains("rotation")) o->transform().set_euler_angles(p.turn);
    return "";
}

std::string run_spawn(StepRun& r) {
    Placement p;
    if (std::string error = read_placement(r.value, "prefab", p); !error.empty()) return error;
    const engine::Result<engine::Ref<engine::SceneObject>> templ = r.engine.load_prefab(p.name);
    if (!templ) return "cannot spawn '" + p.name + "': " + templ.message();
    // The first star opens the result and the second the reference inside it, which is why the
    // failure test has to come before.
    engine::SceneObject* copy = r.engine.instantiate(**templ, p.at, engine::euler(p.turn));
    // A name that is not a text is ignored, and the copy keeps the one it was created with.
    if (r.value.contains("name") && r.value["name"].is_string())
        copy->name = r.value["name"].get<std::string>();
    return "";
}

}  // namespace

// One row per kind, and `name` is also the key that holds the value in a step. `check` must refuse
// whatever `run` would throw on, unless `run` tests the value itself. A new name must differ from
// "at", "frame" and "comment", which parse reads as a step's common keys.
struct StepKind {
    const char* name;
    // Before the run: "" or why the step's value could never work.
    std::string (*check)(const json& value, const std::string& name);
    // When due: "" or the failure that ends the run.
    std::string (*run)(StepRun& r);
};

namespace {

// In the order the message for a step of no kind lists them.
const StepKind kKinds[] = {
    {"click", check_text, run_click},     {"call", check_call, run_call},
    {"set", check_set, run_set},          {"expect_log", check_text, run_expect_log},
    {"expect", check_expect, run_expect}, {"dump", check_true, run_dump},
    {"quit", check_true, run_quit},       {"focus", check_flag, run_focus},
    {"load", check_text, run_load},       {"screenshot", check_text, run_screenshot},
    {"bot", check_bot, run_bot},          {"place", check_nothing, run_place},
    {"spawn", check_nothing, run_spawn},  {"touch", check_touch, run_touch},
    {"key", check_key, run_key},
};

std::string kind_names() {
    std::string out;
    for (const StepKind& k : kKinds) out += (out.empty() ? "" : ", ") + std::string(k.name);
    return out;
}

}  // namespace

// Splits off the first part of the path to pick a root and leaves the rest to that root's
// transform: "A/B/C" looks for "B/C" below A. Several roots may share a name, so when one lacks
// the rest of the path the search goes on to the next.
engine::SceneObject* find_any(engine::Engine& engine, std::string_view path) {
    const size_t slash = path.find('/');
    // Without a slash the length is npos, which takes the whole path.
    const std::string_view head = path.substr(0, slash);
    for (engine::SceneObject* r : engine.roots()) {
        if (r->name != head) continue;
        if (slash == std::string_view::npos) return r;
        if (engine::Transform* t = r->transform().find(path.substr(slash + 1))) return &t->object();
    }
    return nullptr;
}

engine::Result<> Script::parse(const json& doc) {
    const json* list = &doc;
    if (doc.is_object() && doc.contains("steps")) list = &doc["steps"];
    if (!list->is_array()) return engine::Error("a script is a list of steps (or {\"steps\": [...]})");
    steps_.clear();
    for (size_t i = 0; i < list->size(); ++i) {
        const json& s = (*list)[i];
        const std::string where = "step " + std::to_string(i + 1);
        if (!s.is_object()) return engine::Error(where + ": a step is an object");
        ScriptStep step;
        // Counted from 1, to match the step numbers in messages.
        step.index = i + 1;
        step.step = s;
        // "at" wins when both are given, and "frame" is then not even checked. With neither, the
        // time stays 0, so the step is due as soon as the steps before it are done.
        if (s.contains("at")) {
            if (!s["at"].is_number() || s["at"].get<double>() < 0)
                return engine::Error(where + ": \"at\" is seconds, 0 or more");
            step.at = s["at"].get<double>();
        } else if (s.contains("frame")) {
            const engine::Result<int64_t> frame =
                engine::json_to_integer(s["frame"], 0, std::numeric_limits<int64_t>::max());
            if (!frame) return engine::Error(where + ": \"frame\" is a frame number, 0 or more");
            step.frame = *frame;
        }
        // Counting, rather than stopping at the first match, also catches a step with two kinds.
        // `kind` is used only after the count has proved to be one.
        int kinds = 0;
        for (const StepKind& k : kKinds) {
            if (!s.contains(k.name)) continue;
            ++kinds;
            step.kind = &k;
        }
        if (kinds != 1) return engine::Error(where + ": a step does exactly one of " + kind_names());
        std::string unknown;
        // The step's own kind is the only one allowed here; keys inside its value are left to the
        // kind's check.
        if (!only_keys(s, {"at", "frame", "comment", step.kind->name}, unknown))
            return engine::Error(where + ": a step has no \"" + unknown + "\"");
        if (std::string problem = step.kind->check(s[step.kind->name], step.kind->name); !problem.empty())
            return engine::Error(where + ": " + problem);
        steps_.push_back(std::move(step));
    }
    return {};
}

// Steps given by frame count as 0 here, as does an empty script.
double Script::last_time() const {
    double t = 0;
    for (const auto& s : steps_) t = std::max(t, s.at);
    return t;
}

std::string Script::start_bot(engine::Engine& engine, BotStyle style, double at) {
    // Without this object there is no level to play, so the step fails at once instead of waiting
    // for an end that cannot come.
    if (!engine.find("GameController")) return "the bot plays the gameplay scene, which is not loaded";
    bot_.emplace(style, engine.config().seed);
    // Below zero means that the level has not been seen to end.
    bot_over_at_ = -1;
    // A step may run a frame late, or a hair early because of the tolerance in run_due. The later
    // of the two times is taken: a step planned for 5 that runs at 5.016 starts at 5.016.
    bot_started_at_ = std::max(engine.clock().unscaled_time, at);
    bot_->act(engine);
    return "";
}

// Meant to be called once per frame. A running bot is served first, and the list is looked at only
// when no bot is playing.
std::string Script::run_due(engine::Engine& engine, std::ostream& out) {
    const engine::Clock& c = engine.clock();
    // A bot step plays the level to its end; the steps after it wait for that.
    if (bot_) {
        // Only the first sighting is recorded, so the half second below counts from the end of the
        // level and is not restarted each frame.
        if (bot_->level_over(engine) && bot_over_at_ < 0) bot_over_at_ = c.time;
        if (bot_over_at_ >= 0 && c.time - bot_over_at_ > 0.5) {
            // Must come before the reset, as the bot has to exist to let go of its input.
            bot_->release_all(engine);
            bot_.reset();
            // The later steps' times count from the end of the bot's level, as if it had taken no time.
            const double shift = c.unscaled_time - bot_started_at_;
            // A bot that started at 5 and finished at 65 moves a step planned for 8 to 68. Steps
            // given by frame keep their number, so those already passed run at once. The loop
            // below runs in this same call.
            for (size_t i = next_; i < steps_.size(); ++i)
                if (steps_[i].frame < 0) steps_[i].at += shift;
        } else if (bot_->play_seconds(engine) > 300) {
            bot_->release_all(engine);
            bot_.reset();
            return "the bot's level did not end within 300 s";
        } else {
            // While the level goes on the bot acts once per call, and the list stays where it is.
            bot_->act(engine);
            return "";
        }
    }
    while (next_ < steps_.size()) {
        const ScriptStep& s = steps_[next_];
        // The small allowance absorbs rounding in the summed clock: ten additions of 0.1 give
        // slightly less than 1, and a step at 1 should still run then.
        const bool due = s.frame >= 0 ? c.frame >= s.frame : c.unscaled_time + 1e-9 >= s.at;
        // Steps run strictly in list order, so one that is not due holds back those behind it,
        // even if their times are earlier.
        if (!due) break;
        // Moved on before the step runs, so a step that fails is not tried again.
        next_++;
        StepRun run{*this, engine, s, s.step[s.kind->name], out};
        std::string error = s.kind->run(run);
        if (!error.empty()) return "script step " + std::to_string(s.index) + ": " + error;
        // The step just run has started a bot, so the rest of the list waits, even steps due in
        // this frame.
        if (bot_) break;
    }
    return "";
}

}  // namespace robot_game
