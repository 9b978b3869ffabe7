#pragma once
// Routines: member functions of a behaviour that return Routine and co_await the waits below.
//
//   Routine Turret::fire_loop() {
//       while (true) { shoot(); co_await seconds(0.5f); }
//   }
//   start_routine(fire_loop());
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/core/compat.h"

namespace engine {

enum class WaitKind { none, scaled, realtime, next_frame, end_of_frame };

class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::none;
        double until = 0;       // scaled or real time at which the wait ends
        int64_t min_frame = 0;  // never resumed before this frame
        Routine get_return_object() {
            return Routine{coro::coroutine_handle<promise_type>::from_promise(*this)};
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : h_(std::exchange(other.h_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (h_) h_.destroy();
            h_ = std::exchange(other.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

  private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

struct Wait {
    WaitKind kind;
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits `s` seconds of scaled time (frozen while the time scale is tiny).
inline Wait seconds(float s) {
    return Wait{WaitKind::scaled, s};
}
// Waits `s` seconds of real time, whatever the time scale.
inline Wait realtime_seconds(float s) {
    return Wait{WaitKind::realtime, s};
}
// Resumes in the next frame's routine phase.
inline Wait next_frame() {
    return Wait{WaitKind::next_frame, 0};
}
// Resumes at the end of this frame, after drawing.
inline Wait end_of_frame() {
    return Wait{WaitKind::end_of_frame, 0};
}

}  // namespace engine
