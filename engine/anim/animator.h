#pragma once
// Animators play the states of a controller (a data file under assets/animators/). Triggers move
// between states; the normalized time of the current state grows from 0 to 1 over its duration.
//
// Controller file:
//   {"states": [{"name": "Idle", "duration": 1.5, "loop": false}, ...],
//    "transitions": [{"from": "Idle", "trigger": "play", "to": "Attention"},
//                    {"from": "*", "trigger": "stop", "to": "Idle"}]}
// A set trigger stays set until a transition from the current state consumes it or it is reset;
// one transition is taken per update, the first in file order whose trigger is set.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/scene_object.h"

namespace engine {

struct AnimatorState {
    std::string name;
    float duration = 1.0f;  // seconds at speed 1
    bool loop = false;
};

struct AnimatorTransition {
    std::string from;  // "" or "*": from any state
    std::string trigger;
    std::string to;
};

class AnimatorController : public Asset {
  public:
    std::vector<AnimatorState> states;  // the first is the default state
    std::vector<AnimatorTransition> transitions;
    const AnimatorState* find(const std::string& name) const;
    static Result<std::shared_ptr<AnimatorController>> load(const std::string& full_path);
    // The message names the entry and key at fault, e.g. "states[1]: 'name' is missing".
    static Result<std::shared_ptr<AnimatorController>> parse(const std::string& text);
};

class Animator : public Behaviour {
  public:
    std::shared_ptr<AnimatorController> controller;
    float speed = 1.0f;

    void set_trigger(const std::string& name);
    void reset_trigger(const std::string& name);
    bool is_trigger_set(const std::string& name) const;
    void set_bool(const std::string& name, bool value);
    bool get_bool(const std::string& name) const;
    void set_float(const std::string& name, float value);
    float get_float(const std::string& name) const;
    // Jumps to a state and starts it from the beginning.
    void play(const std::string& state);

    // Time in the current state over its duration; passes 1.0 when a non-looping state has played through.
    // It keeps counting in both kinds of state: a looping state reads 2.3 in its third loop, so the
    // whole part is the number of finished loops and the fraction the progress in the current one.
    // Only layer 0 exists; other layers read 0 and "".
    float normalized_time(int layer = 0) const;
    const std::string& current_state(int layer = 0) const;

    // The state played when nothing else was asked for: the controller's first, or "Default" (1 s)
    // without a controller.
    const AnimatorState& default_state() const;

    void on_enable() override;
    // Time advances by the scaled frame time times speed while the animator is live; a disabled
    // animator holds its state and time.
    void update() override;

  private:
    const AnimatorState& current() const;
    void bind_controller();
    void enter(const AnimatorState& state);

    const AnimatorController* bound_ = nullptr;  // the controller state_ belongs to
    bool bound_once_ = false;
    std::string state_;
    double state_time_ = 0;  // double: thousands of small frame steps must add up to the true time
    std::set<std::string> triggers_;
    std::map<std::string, bool> bools_;
    std::map<std::string, float> floats_;
};

}  // namespace engine
