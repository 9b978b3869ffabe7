#pragma once
// Animators play the states of a controller (a data file under assets/animators/). Triggers move
// between states; the normalized time of the current state grows from 0 to 1 over its duration.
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
    static std::shared_ptr<AnimatorController> load(const std::string& full_path, std::string& error);
    static std::shared_ptr<AnimatorController> parse(const std::string& text, std::string& error);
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
    float normalized_time(int layer = 0) const;
    const std::string& current_state(int layer = 0) const;

    void on_enable() override;
    void update() override;

  private:
    std::string state_;
    float state_time_ = 0;
    std::set<std::string> triggers_;
    std::map<std::string, bool> bools_;
    std::map<std::string, float> floats_;
};

}  // namespace engine
