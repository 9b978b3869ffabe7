/*
 * Reads a list of timed steps from JSON and plays them against a running engine, one after
 * another. The parse pass refuses malformed steps up front, and run_due, called repeatedly as the
 * clock advances, carries out the steps that have come due. Each step ends in an empty string or a
 * reason, and the first reason stops the call. The steps, the index of the next one and an
 * optional bot are shared between calls: while a bot plays, the list stands still, and the times
 * of later steps are moved when it ends.
 */
#include "app/driver/script.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <limits>
#include <ostream>

#include "app/bot/bot.h"
#include "engine/core/events.h"
#include "engine/core/registry.h"
#include "engine/core/suggest.h"
#include "engine/render/window.h"

namespace robot_game {

using engine::json;

namespace {

// Each kind here needs its own branch in run_step, apart from "quit", which is what run_step falls
// through to. A kind added only to this list would quit the app.
const char* const kKinds[] = {"click", "call", "set",        "expect_log", "expect", "dump",
                              "quit",  "load", "screenshot", "bot",        "place",  "spawn"};

// Goes up the base types of each component, so the name of a base type finds a derived component
// too. With several matches the first in component order wins; null when there is none.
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
    if (!v.is_array() || v.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        // json_to_float gives an empty text on success. A bad third number leaves the first two
        // already written to `out`, so callers must not use it after false.
        if (!engine::json_to_float(v[static_cast<size_t>(i)], out[i]).empty()) return false;
    }
    return true;
}

// An empty MethodArg stands for every other JSON type; `error` is filled only through the number
// conversion, so the caller has to look at it before using the result.
engine::MethodArg to_arg(const json& v, std::string& error) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return engine::method_arg_from_number(v, error);
    if (v.is_string()) return v.get<std::string>();
    return {};
}

// Stops at the first key outside `allowed` and hands it back in `unknown` for the message;
// `unknown` is left alone when all keys pass. This is how a misspelt option gets reported instead
// of silently ignored.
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

bool is_text(const json& o, const char* key) {
    return o.contains(key) && o[key].is_string();
}

// Checks a step's own value before the run starts, so a step that could never fail is refused
// instead of passing; "" or the reason.
std::string check_step(const json& s, const std::string& kind) {
    // The key is known to be there, since parse picks `kind` from the keys of this very step.
    const json& v = s[kind];
    std::string unknown;
    if (kind == "click" || kind == "expect_log" || kind == "load" || kind == "screenshot") {
        if (!v.is_string()) return "\"" + kind + "\" is a text";
    } else if (kind == "dump" || kind == "quit") {
        // Only the boolean true passes: {"quit": false} would otherwise still quit, because
        // run_step looks at the key and not at its value.
        if (v != true) return "\"" + kind + "\" is true (leave the step out otherwise)";
    } else if (kind == "call" || kind == "set") {
        if (!v.is_object() || !is_text(v, "object") || !is_text(v, "component"))
            return "\"" + kind + "\" is {\"object\": path, \"component\": type, ...}";
        if (kind == "call") {
            if (!is_text(v, "method")) return "a call names a \"method\"";
            if (!only_keys(v, {"object", "component", "method", "arg"}, unknown))
                return "a call has no \"" + unknown + "\"";
            // The same three types that to_arg converts. A null or a list would turn into an empty
            // argument there, so it is refused here.
            if (v.contains("arg") && !v["arg"].is_boolean() && !v["arg"].is_number() && !v["arg"].is_string())
                return "\"arg\" is true or false, a number or a text";
        } else {
            // The value may be of any JSON type at this point; whether it suits the field is found
            // out when the field reads it in run_step.
            if (!is_text(v, "field") || !v.contains("value"))
                return "a set names a \"field\" and a \"value\"";
            if (!only_keys(v, {"object", "component", "field", "value"}, unknown))
                return "a set has no \"" + unknown + "\"";
        }
    } else if (kind == "expect") {
        // An empty {} is refused because it would test nothing and so pass every time.
        if (!v.is_object() || (!v.contains("object") && !v.contains("scene")))
            return "\"expect\" is {\"object\": path, \"active\": bool, \"exists\": bool} and/or {\"scene\": "
                   "name}";
        if (!only_keys(v, {"object", "active", "exists", "scene"}, unknown))
            return "\"expect\" has no \"" + unknown + "\"";
        if (v.contains("object") && !v["object"].is_string()) return "\"object\" is a path";
        if (v.contains("scene") && !v["scene"].is_string()) return "\"scene\" is a name";
        for (const char* flag : {"active", "exists"}) {
            if (!v.contains(flag)) continue;
            if (!v[flag].is_boolean()) return std::string("\"") + flag + "\" is true or false";
            // Without an object, run_step never looks at "exists", so {"scene": "A", "exists":
            // false} would pass on the scene name alone.
            if (!v.contains("object")) return std::string("\"") + flag + "\" needs an \"object\"";
        }
    }
    return "";
}

// Collects paths depth first, a parent before its children: a root A with a child B gives "A",
// then "A/B". They serve as candidates for the suggestions in error messages.
std::vector<std::string> object_paths(engine::Engine& engine) {
    std::vector<std::string> out;
    // A std::function rather than auto, since the lambda has to call itself by name.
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

}  // namespace

// Splits at the first slash: "A/B/C" looks for a root named A, then for "B/C" below it. Without a
// slash the whole path is the root's name.
engine::SceneObject* find_any(engine::Engine& engine, std::string_view path) {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (engine::SceneObject* r : engine.roots()) {
        if (r->name != head) continue;
        if (slash == std::string_view::npos) return r;
        // A miss goes on to the next root, because several roots may share a name and only one of
        // them may hold the rest of the path.
        if (engine::Transform* t = r->transform().find(path.substr(slash + 1))) return &t->object();
    }
    return nullptr;
}

// Takes a bare list or an object with "steps", and returns "" or the first problem with its step
// number, counted from 1.
std::string Script::parse(const json& doc) {
    const json* list = &doc;
    if (doc.is_object() && doc.contains("steps")) list = &doc["steps"];
    if (!list->is_array()) return "a script is a list of steps (or {\"steps\": [...]})";
    // Cleared only once the document has proved to be a list, so a document of the wrong shape
    // leaves the earlier steps in place.
    steps_.clear();
    for (size_t i = 0; i < list->size(); ++i) {
        const json& s = (*list)[i];
        const std::string where = "step " + std::to_string(i + 1);
        if (!s.is_object()) return where + ": a step is an object";
        ScriptStep step;
        step.index = i + 1;
        step.step = s;
        // "at" is looked at first, so "frame" counts only in a step without it. A step with
        // neither keeps the defaults of ScriptStep.
        if (s.contains("at")) {
            if (!s["at"].is_number() || s["at"].get<double>() < 0)
                return where + ": \"at\" is seconds, 0 or more";
            step.at = s["at"].get<double>();
        } else if (s.contains("frame")) {
            int64_t frame = 0;
            if (!engine::json_to_integer(s["frame"], 0, std::numeric_limits<int64_t>::max(), frame).empty())
                return where + ": \"frame\" is a frame number, 0 or more";
            step.frame = frame;
        }
        int kinds = 0;
        std::string kind;
        for (const char* k : kKinds) {
            if (!s.contains(k)) continue;
            ++kinds;
            kind = k;
        }
        // Zero kinds is as wrong as two. Exactly one lets run_step test the keys in any order, and
        // makes `kind` the right one here.
        if (kinds != 1)
            return where +
                   ": a step does exactly one of click, call, set, expect_log, expect, dump, quit, load, "
                   "screenshot, bot, place, spawn";
        if (s.contains("bot") && !(s["bot"] == "play" || s["bot"] == "idle"))
            return where + ": \"bot\" is \"play\" or \"idle\"";
        std::string unknown;
        // "comment" is accepted and never read, so a script can carry notes.
        if (!only_keys(s, {"at", "frame", "comment", kind.c_str()}, unknown))
            return where + ": a step has no \"" + unknown + "\"";
        if (std::string problem = check_step(s, kind); !problem.empty()) return where + ": " + problem;
        steps_.push_back(std::move(step));
    }
    return "";
}

// The latest "at" in the list, or 0 for an empty script. The result grows when run_due moves steps
// back after a bot.
double Script::last_time() const {
    double t = 0;
    for (const auto& s : steps_) t = std::max(t, s.at);
    return t;
}

std::string Script::run_due(engine::Engine& engine, std::ostream& out) {
    const engine::Clock& c = engine.clock();
    // A bot step plays the level to its end; the steps after it wait for that.
    if (bot_) {
        // Notes the first moment the level is seen as over; a negative value means not yet. If
        // that is at 40.0, the bot keeps acting until a call finds the clock past 40.5.
        if (bot_->level_over(engine) && bot_over_at_ < 0) bot_over_at_ = c.time;
        if (bot_over_at_ >= 0 && c.time - bot_over_at_ > 0.5) {
            // Has to come before the reset, which destroys the bot.
            bot_->release_all(engine);
            bot_.reset();
            // The later steps' times count from the end of the bot's level, as if it had taken no time.
            const double shift = c.unscaled_time - bot_started_at_;
            // With a bot started at 2 s and finished at 62 s the shift is 60, so a step written
            // for 3 s runs at 63 s. Steps tied to a frame number are not moved.
            for (size_t i = next_; i < steps_.size(); ++i)
                if (steps_[i].frame < 0) steps_[i].at += shift;
        } else if (bot_->play_seconds(engine) > 300) {
            bot_->release_all(engine);
            bot_.reset();
            return "the bot's level did not end within 300 s";
        } else {
            bot_->act(engine);
            // Leaves before the step loop, so no step runs while the bot is playing.
            return "";
        }
    }
    // Steps run in list order, not sorted by time: a step at 2 s listed after one at 5 s waits for
    // it, then runs in the same call.
    while (next_ < steps_.size()) {
        const ScriptStep& s = steps_[next_];
        // A frame of 0 or more decides by frame count, otherwise by time. The small margin lets a
        // clock that has summed up to 0.9999999999 count as 1 s.
        const bool due = s.frame >= 0 ? c.frame >= s.frame : c.unscaled_time + 1e-9 >= s.at;
        if (!due) break;
        // Moved on before the step runs, so a failed step is not tried again by a later call.
        next_++;
        std::string error = run_step(engine, s, out);
        if (!error.empty()) return "script step " + std::to_string(s.index) + ": " + error;
        // The step just run started a bot, so the rest of the list waits.
        if (bot_) break;
    }
    return "";
}

std::string Script::run_step(engine::Engine& engine, const ScriptStep& st, std::ostream& out) {
    const json& s = st.step;
    if (s.contains("bot")) {
        // Asked when the step runs and not in parse, since an earlier "load" step may be what
        // brings the scene in.
        if (!engine.find("GameController")) return "the bot plays the gameplay scene, which is not loaded";
        bot_.emplace(s["bot"] == "idle" ? BotStyle::idle : BotStyle::play, engine.config().seed);
        bot_over_at_ = -1;
        // The margin in run_due can start a step a hair before its time; taking the later of the
        // two keeps that out of the shift.
        bot_started_at_ = std::max(engine.clock().unscaled_time, st.at);
        bot_->act(engine);
        return "";
    }
    if (s.contains("click")) {
        if (!s["click"].is_string()) return "\"click\" names an object path";
        const std::string path = s["click"].get<std::string>();
        // Clicks look the object up with engine.find, while the other steps that name an object
        // use find_any.
        engine::SceneObject* o = engine.find(path);
        if (!o)
            return "no active object '" + path + "' to click" +
                   engine::did_you_mean(path, object_paths(engine));
        bool any = false;
        for (const auto& c : o->components()) {
            auto* h = dynamic_cast<engine::PointerHandler*>(c.get());
            // Components that take no pointer events or are not live are passed over. If that
            // leaves none, the step fails rather than clicking nothing.
            if (!h || !c->is_live()) continue;
            any = true;
            h->on_pointer_down();
            h->on_pointer_up();
            h->on_pointer_click();
        }
        if (!any) return "'" + path + "' has nothing that takes a click";
        return "";
    }
    if (s.contains("call") || s.contains("set")) {
        const bool call = s.contains("call");
        const json& action = call ? s["call"] : s["set"];
        if (!action.is_object() || !action.contains("object") || !action.contains("component") ||
            !action["object"].is_string() || !action["component"].is_string())
            return "expected {\"object\": path, \"component\": type, ...}";
        const std::string path = action["object"].get<std::string>();
        engine::SceneObject* o = find_any(engine, path);
        if (!o) return no_object(engine, path);
        const std::string type = action["component"].get<std::string>();
        engine::Component* c = find_component(*o, type);
        if (!c) {
            std::vector<std::string> types;
            for (const auto& comp : o->components())
                if (comp->type_info()) types.push_back(comp->type_info()->name);
            return "'" + path + "' has no component " + type + engine::did_you_mean(type, types) +
                   " (it has: " + engine::join_names(types) + ")";
        }
        if (call) {
            if (!action.contains("method") || !action["method"].is_string())
                return "a call names a \"method\"";
            const std::string method = action["method"].get<std::string>();
            // Looked up first so that a wrong name ends as a step error and call_method gets only
            // methods the type has.
            if (!c->type_info() || !c->type_info()->find_method(method))
                return type + " has no method " + method;
            std::string error;
            const engine::MethodArg arg =
                action.contains("arg") ? to_arg(action["arg"], error) : engine::MethodArg{};
            // Must come before the call, or a number that failed to convert would be passed on.
            if (!error.empty()) return "\"arg\": " + error;
            engine::call_method(*c, method, arg);
            return "";
        }
        if (!action.contains("field") || !action["field"].is_string() || !action.contains("value"))
            return "a set names a \"field\" and a \"value\"";
        const std::string field = action["field"].get<std::string>();
        const engine::FieldInfo* f = c->type_info() ? c->type_info()->find_field(field) : nullptr;
        if (!f) {
            std::vector<std::string> names;
            if (c->type_info())
                for (const engine::FieldInfo* fi : c->type_info()->all_fields()) names.push_back(fi->name);
            return type + " has no field " + field + engine::did_you_mean(field, names) +
                   " (fields: " + engine::join_names(names) + ")";
        }
        engine::ReadContext ctx;
        ctx.file = "script";
        ctx.object_path = path;
        ctx.component = type;
        ctx.fields = {field};
        try {
            // The field's own reader converts the value, and a value it rejects with a LoadError
            // becomes this step's error instead of leaving run_step.
            f->read(c, action["value"], ctx);
        } catch (const engine::LoadError& e) {
            return e.what();
        }
        return "";
    }
    if (s.contains("expect_log")) {
        if (!s["expect_log"].is_string()) return "\"expect_log\" is a text";
        const std::string text = s["expect_log"].get<std::string>();
        // With no log attached the step fails just as it does for a missing text, so it can't pass
        // unchecked.
        if (!log_ || !log_->contains(text)) return "expected the log line '" + text + "'";
        return "";
    }
    if (s.contains("expect")) {
        const json& e = s["expect"];
        if (!e.is_object() || (!e.contains("object") && !e.contains("scene")) ||
            (e.contains("object") && !e["object"].is_string()))
            return "\"expect\" is {\"object\": path, \"active\": bool, \"exists\": bool} and/or {\"scene\": "
                   "name}";
        const bool has_object = e.contains("object");
        const std::string path = has_object ? e["object"].get<std::string>() : std::string();
        engine::SceneObject* o = has_object ? find_any(engine, path) : nullptr;
        // An object named without "exists": false must be there, whatever else is checked.
        const bool want = !e.contains("exists") || e["exists"].get<bool>();
        // Compares found with wanted: an object that is there under "exists": false is reported as
        // expected to "be gone", a missing one otherwise as expected to "exist".
        if (has_object && (o != nullptr) != want)
            return "expected '" + path + "' to " + (o ? "be gone" : "exist");
        if (e.contains("active")) {
            // Reached without an object when "exists": false has just held, so asking for "active"
            // along with it fails.
            if (!o) return no_object(engine, path);
            if (o->active_in_hierarchy() != e["active"].get<bool>())
                return "expected '" + path + "' to be " + (e["active"].get<bool>() ? "active" : "inactive");
        }
        if (e.contains("scene")) {
            if (!e["scene"].is_string()) return "\"scene\" is a name";
            if (engine.active_scene().name != e["scene"].get<std::string>())
                return "expected the scene '" + e["scene"].get<std::string>() + "', running '" +
                       engine.active_scene().name + "'";
        }
        return "";
    }
    if (s.contains("dump")) {
        out << engine.dump_state().dump(2) << "\n";
        return "";
    }
    if (s.contains("place") || s.contains("spawn")) {
        // Staging for scripted shots: move an object, or put a prefab copy into the scene.
        const bool place = s.contains("place");
        const json& placement = place ? s["place"] : s["spawn"];
        const char* key = place ? "object" : "prefab";
        if (!placement.is_object() || !placement.contains(key) || !placement[key].is_string() ||
            !placement.contains("position"))
            return std::string("expected {\"") + key +
                   "\": name, \"position\": [x, y, z], \"rotation\": [x, y, z]}";
        engine::Vec3 at{0, 0, 0}, turn{0, 0, 0};
        if (!read_vec3(placement["position"], at)) return "\"position\" is [x, y, z]";
        if (placement.contains("rotation") && !read_vec3(placement["rotation"], turn))
            return "\"rotation\" is [x, y, z] degrees";
        const std::string name = placement[key].get<std::string>();
        if (place) {
            engine::SceneObject* o = find_any(engine, name);
            if (!o) return "no object '" + name + "'";
            o->transform().set_position(at);
            // Without "rotation" a placed object keeps the way it faces, whereas a spawned copy
            // gets zero angles.
            if (placement.contains("rotation")) o->transform().set_euler_angles(turn);
            return "";
        }
        std::string error;
        engine::Ref<engine::SceneObject> templ = engine.load_prefab(name, &error);
        if (!templ) return "cannot spawn '" + name + "': " + error;
        engine::SceneObject* copy = engine.instantiate(*templ, at, engine::euler(turn));
        // The name is optional; giving one lets later steps address this copy by a path of their
        // own choosing.
        if (placement.contains("name") && placement["name"].is_string())
            copy->name = placement["name"].get<std::string>();
        return "";
    }
    if (s.contains("screenshot")) {
        if (!s["screenshot"].is_string()) return "\"screenshot\" names a PNG file";
        // Checked before saving, so a run without a window gets this reason and not a failed save.
        if (engine.headless()) return "a screenshot needs the window (run without --headless)";
        if (!engine::save_screenshot(s["screenshot"].get<std::string>()))
            return "cannot save the screenshot '" + s["screenshot"].get<std::string>() + "'";
        return "";
    }
    if (s.contains("load")) {
        if (!s["load"].is_string()) return "\"load\" names a scene";
        if (!engine.load_scene(s["load"].get<std::string>()))
            return engine.unknown_scene_message(s["load"].get<std::string>());
        return "";
    }
    // Only "quit" is left: parse lets exactly one kind through, and every other kind has returned
    // above.
    engine.app().quit();
    return "";
}

}  // namespace robot_game
