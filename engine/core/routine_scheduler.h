#pragma once
// Runs the routines and delayed invocations of every behaviour.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/scene_object.h"

namespace engine {

class Engine;

class RoutineScheduler {
  public:
    explicit RoutineScheduler(Engine& engine) : engine_(engine) {}
    ~RoutineScheduler();

    RoutineHandle start(Behaviour& owner, Routine routine);
    void stop(Behaviour& owner, RoutineHandle handle);
    void stop_all(Behaviour& owner);

    void invoke(Component& owner, const std::string& method, float delay);
    void cancel_invoke(const Component& owner, const std::string* method);
    bool is_invoking(const Component& owner, const std::string& method) const;

    // The routine phase: resumes scaled, real-time and next-frame waits that are due, then invocations.
    void run_due();
    // The end-of-frame phase.
    void run_end_of_frame();
    // Drops everything a component owns (it is being destroyed).
    void forget(Component& owner);
    size_t active_count() const;

  private:
    struct Entry {
        uint64_t id;
        Behaviour* owner;
        Routine::Handle handle;
        bool running = false;
        bool dead = false;
    };
    struct Invocation {
        Component* owner;
        std::shared_ptr<Life> life;
        std::string method;
        double due;
        int64_t min_frame;
        bool dead = false;
    };
    void resume(Entry& e);
    void kill(Entry& e);
    void compact();
    bool due(const Routine::promise_type& p, bool end_of_frame) const;

    Engine& engine_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<Invocation> invocations_;
    uint64_t next_id_ = 1;
    int running_depth_ = 0;
};

}  // namespace engine
