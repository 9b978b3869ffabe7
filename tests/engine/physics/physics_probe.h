#pragma once
// Test helpers: a behaviour that writes down every physics callback it gets, tagged with the physics
// step it came in, and a mover that pushes its object along in fixed steps.
#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "support/world.h"

namespace physics_test {

// Physics steps run so far on the running engine.
inline int physics_steps() {
    const engine::Clock& c = engine::Engine::current().clock();
    return static_cast<int>(std::lround(c.fixed_time / c.fixed_delta));
}

struct Heard {
    std::string kind;   // "enter", "stay", "exit", "contact"
    std::string other;  // the other collider's object
    int step;
};

// Registers PhysicsProbe; each test that uses it calls this first.
void register_probe();

class PhysicsProbe : public engine::Behaviour {
  public:
    std::string label;
    std::vector<Heard> heard;
    std::vector<engine::Collision> collisions;

    void on_trigger_enter(engine::Collider& c) override { note("enter", c); }
    void on_trigger_stay(engine::Collider& c) override { note("stay", c); }
    void on_trigger_exit(engine::Collider& c) override { note("exit", c); }
    void on_collision_enter(const engine::Collision& c) override {
        note("contact", *c.collider);
        collisions.push_back(c);
    }
    int count(const std::string& kind) const {
        int n = 0;
        for (const auto& h : heard) n += h.kind == kind;
        return n;
    }

  private:
    void note(const char* kind, engine::Collider& c) {
        heard.push_back({kind, c.object().name, physics_steps()});
    }
};

// Moves its object by `velocity` every physics step, through the transform.
class Mover : public engine::Behaviour {
  public:
    engine::Vec3 velocity{0, 0, 0};
    engine::Vec3 moved{0, 0, 0};
    void fixed_update() override {
        transform().translate(velocity * engine::Time::fixed_delta(), true);
        moved += velocity * engine::Time::fixed_delta();
    }
};

// One physics step per frame keeps step counting simple.
inline testing_support::WorldOptions one_step_per_frame() {
    testing_support::WorldOptions o;
    o.frame_time = 0.02;
    return o;
}

}  // namespace physics_test
