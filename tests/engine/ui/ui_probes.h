#pragma once
// Components the UI tests bind to; each call is written down with its argument.
#include <string>
#include <vector>

#include "engine/engine.h"

namespace ui_test {

// Registers the probes; each test that uses them calls this first.
void register_probes();

class Probe : public engine::Behaviour {
  public:
    std::vector<std::string> calls;
    void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }
    void Ping() { calls.push_back("Ping"); }
    void Take(engine::SceneObject* o) { calls.push_back("Take " + (o ? o->path() : std::string("null"))); }
};

// Has a method of the same name as Probe's, to show a binding's component picks the one meant.
class OtherProbe : public engine::Behaviour {
  public:
    int pings = 0;
    void Ping() { ++pings; }
};

// Receives pointer events directly, like a game's own on-screen control.
class Pad : public engine::Behaviour, public engine::PointerHandler {
  public:
    std::vector<std::string> events;
    void on_pointer_down() override { events.push_back("down"); }
    void on_pointer_up() override { events.push_back("up"); }
    void on_pointer_click() override { events.push_back("click"); }
};

}  // namespace ui_test
