/*
 * Turns controller files into states and transitions, and plays them. Parsing checks the JSON
 * entry by entry and yields either a whole controller or one error; loading adds the file's path
 * to that error. An Animator holds the name of its state and the time spent in it. Its update
 * first binds the controller, then takes at most one triggered transition, then advances the time.
 * The bound pointer and the state name belong together: after a swap the old name means nothing
 * until binding enters the new default state.
 */
#include "engine/anim/animator.h"

#include "engine/core/files.h"
#include "engine/core/json_read.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// Used when there is no controller or it has no states. It is static because callers get a
// reference to it.
const AnimatorState& implicit_state() {
    static const AnimatorState s{"Default", 1.0f, false};
    return s;
}

bool is_any_state(const std::string& from) {
    return from.empty() || from == "*";
}

// Reads one entry's keys, failing on a key it does not know so a typo is not silently ignored.
class EntryReader {
  public:
    // Keeps references to the JSON value and the error text, so both must outlive the reader.
    EntryReader(const json& v, std::string where, std::string& error)
        : v_(v), where_(std::move(where)), error_(error) {}

    // Like the other checks, returns false once the error is written, so callers chain them with
    // || and stop at the first fault.
    bool check_keys(std::initializer_list<const char*> known) {
        if (!v_.is_object()) return fail("expected an object, got " + json_type_name(v_));
        for (auto it = v_.begin(); it != v_.end(); ++it) {
            // A "comment" key is let through in every entry, since JSON has no comments of its
            // own.
            bool ok = it.key() == "comment";
            for (const char* k : known) ok = ok || it.key() == k;
            if (!ok) return fail("unknown key '" + it.key() + "'");
        }
        return true;
    }
    // An absent optional key leaves `out` as it was, so the struct's default stands. Empty text is
    // refused only where the key is required: an empty "from" is valid and means any state.
    bool text(const char* key, std::string& out, bool required) {
        if (!v_.contains(key)) return required ? fail(std::string("'") + key + "' is missing") : true;
        const json& x = v_[key];
        if (!x.is_string())
            return fail(std::string("'") + key + "' must be a text, got " + json_type_name(x));
        out = x.get<std::string>();
        if (required && out.empty()) return fail(std::string("'") + key + "' is empty");
        return true;
    }
    bool seconds(const char* key, float& out) {
        if (!v_.contains(key)) return true;
        const json& x = v_[key];
        const Result<float> f = x.is_number() ? json_to_float(x) : Result<float>(Error("not a number"));
        // The negated comparison also refuses NaN, which a test for <= 0 would let through.
        if (!f || !(*f > 0))
            return fail(std::string("'") + key + "' must be a positive number of seconds, got " +
                        (x.is_number() ? json_number_text(x) : x.dump()));
        out = *f;
        return true;
    }
    bool flag(const char* key, bool& out) {
        if (!v_.contains(key)) return true;
        const json& x = v_[key];
        if (!x.is_boolean()) return fail(std::string("'") + key + "' must be true or false, got " + x.dump());
        out = x.get<bool>();
        return true;
    }
    bool fail(const std::string& what) {
        error_ = where_ + ": " + what;
        return false;
    }

  private:
    const json& v_;
    std::string where_;
    std::string& error_;
};

// The controller a document describes, or null with `error` naming the entry and key at fault.
std::shared_ptr<AnimatorController> read_controller(const json& doc, std::string& error) {
    // This also refuses a document that is not an object, before any key is looked up.
    if (!EntryReader(doc, "controller", error).check_keys({"states", "transitions"})) return nullptr;
    if (!doc.contains("states") || !doc["states"].is_array() || doc["states"].empty()) {
        error = "'states' must be a list of at least one state";
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    const json& states = doc["states"];
    for (size_t i = 0; i < states.size(); ++i) {
        EntryReader r(states[i], "states[" + std::to_string(i) + "]", error);
        AnimatorState s;
        if (!r.check_keys({"name", "duration", "loop"}) || !r.text("name", s.name, true) ||
            !r.seconds("duration", s.duration) || !r.flag("loop", s.loop))
            return nullptr;
        // States are found by name and the first match wins, so a second one of the same name
        // could never be entered.
        if (c->find(s.name)) {
            r.fail("a second state named '" + s.name + "'");
            return nullptr;
        }
        c->states.push_back(std::move(s));
    }
    if (doc.contains("transitions")) {
        const json& transitions = doc["transitions"];
        if (!transitions.is_array()) {
            error = "'transitions' must be a list, got " + json_type_name(transitions);
            return nullptr;
        }
        for (size_t i = 0; i < transitions.size(); ++i) {
            EntryReader r(transitions[i], "transitions[" + std::to_string(i) + "]", error);
            AnimatorTransition t;
            if (!r.check_keys({"from", "trigger", "to"}) || !r.text("from", t.from, false) ||
                !r.text("trigger", t.trigger, true) || !r.text("to", t.to, true))
                return nullptr;
            // All states have been read by now, so a transition may name any of them, whatever
            // their order in the file.
            if (!is_any_state(t.from) && !c->find(t.from)) {
                r.fail("'from' names no state: '" + t.from + "'");
                return nullptr;
            }
            if (!c->find(t.to)) {
                r.fail("'to' names no state: '" + t.to + "'");
                return nullptr;
            }
            c->transitions.push_back(std::move(t));
        }
    }
    return c;
}

}  // namespace

// ---- AnimatorController ----

const AnimatorState* AnimatorController::find(const std::string& name) const {
    // The returned pointer points into `states`, so it is good only until that list changes.
    for (const auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

Result<std::shared_ptr<AnimatorController>> AnimatorController::parse(const std::string& text) {
    const Result<json> doc = parse_json(text);
    if (!doc) return doc.error();
    std::string error;
    std::shared_ptr<AnimatorController> c = read_controller(*doc, error);
    if (!c) return Error(error);
    return c;
}

Result<std::shared_ptr<AnimatorController>> AnimatorController::load(const std::string& full_path) {
    const auto text = read_file(full_path);
    if (!text) return Error("cannot read " + full_path, in_file(full_path));
    Result<std::shared_ptr<AnimatorController>> c = parse(*text);
    if (!c) return Error(full_path + ": " + c.message(), in_file(full_path));
    return c;
}

// ---- Animator ----

const AnimatorState& Animator::default_state() const {
    return controller && !controller->states.empty() ? controller->states.front() : implicit_state();
}

// Looks the state up by name on each call instead of keeping a pointer into the controller. A name
// left from another controller, or no longer in the list, gives the default state.
const AnimatorState& Animator::current() const {
    if (!state_.empty() && bound_ == controller.get() && controller)
        if (const AnimatorState* s = controller->find(state_)) return *s;
    return default_state();
}

// A controller swapped at run time starts over in its default state.
void Animator::bind_controller() {
    // Without a controller both pointers are null from the start; the flag is what lets the first
    // call through to enter "Default".
    if (bound_once_ && bound_ == controller.get()) return;
    bound_once_ = true;
    bound_ = controller.get();
    enter(default_state());
}

// Triggers are left alone here, so one set earlier can still fire from the new state.
void Animator::enter(const AnimatorState& state) {
    state_ = state.name;
    state_time_ = 0;
}

void Animator::set_trigger(const std::string& name) {
    triggers_.insert(name);
}
void Animator::reset_trigger(const std::string& name) {
    triggers_.erase(name);
}
bool Animator::is_trigger_set(const std::string& name) const {
    return triggers_.count(name) != 0;
}
void Animator::set_bool(const std::string& name, bool value) {
    bools_[name] = value;
}
bool Animator::get_bool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}
void Animator::set_float(const std::string& name, float value) {
    floats_[name] = value;
}
float Animator::get_float(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Animator::play(const std::string& state) {
    // Must come before the jump: otherwise the next update would find a new controller unbound and
    // replace the requested state with its default.
    bind_controller();
    const AnimatorState* s = controller ? controller->find(state) : nullptr;
    // With no controller, "Default" is the one name that can be played.
    if (!controller && state == implicit_state().name) s = &implicit_state();
    if (!s) {
        log_error("Animator of '" + object().path() + "' has no state '" + state + "'");
        return;
    }
    enter(*s);
}

float Animator::normalized_time(int layer) const {
    if (layer != 0 || bound_ != controller.get()) return 0;  // a new controller starts from 0
    const double duration = current().duration;
    // A state without a length counts as played through as soon as some time has passed, which
    // also avoids dividing by zero.
    if (!(duration > 0)) return state_time_ > 0 ? 1.0f : 0.0f;  // only controllers built in code
    // With a duration of 1.5, a state time of 0.75 reads 0.5 and 2.25 reads 1.5.
    return static_cast<float>(state_time_ / duration);
}

const std::string& Animator::current_state(int layer) const {
    // The method returns a reference, so the empty name needs storage that outlasts the call.
    static const std::string none;
    if (layer != 0) return none;
    return current().name;
}

void Animator::on_enable() {
    bind_controller();
}

void Animator::update() {
    bind_controller();
    if (controller) {
        for (const AnimatorTransition& t : controller->transitions) {
            if (!is_any_state(t.from) && t.from != state_) continue;
            auto trig = triggers_.find(t.trigger);
            const AnimatorState* to = controller->find(t.to);  // controllers built in code skip the checks
            // A trigger whose target state does not exist is not used up, and the search goes on
            // to later transitions.
            if (trig == triggers_.end() || !to) continue;
            triggers_.erase(trig);
            enter(*to);
            // Stops here because state_ has changed and later entries could match the new state at
            // once. With Idle to A on "x" and A to B on "y", both set, reaching B takes two
            // updates.
            break;
        }
    }
    // Runs after the transition, so a state entered in this update already counts this frame's
    // time.
    state_time_ += static_cast<double>(Time::delta()) * static_cast<double>(speed);
}

ENGINE_COMPONENT(Animator, "Animator") {
    t.field("controller", &Animator::controller)
        .doc("animator controller asset: its states and the triggers that switch them");
    t.field("speed", &Animator::speed).doc("playback rate of its states; 1 plays them as written");
    t.method("set_trigger", &Animator::set_trigger);
    t.method("reset_trigger", &Animator::reset_trigger);
    t.method("play", &Animator::play);
}

}  // namespace engine
