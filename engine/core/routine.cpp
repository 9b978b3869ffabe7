/*
 * Runs coroutine routines and delayed method calls for components. A started routine runs at once
 * to its first wait, where await_suspend records in the promise what it waits for; run_due and
 * run_end_of_frame later resume the entries whose wait is over. Stopping and finishing both end in
 * kill, which destroys the coroutine frame, while compact drops dead entries after a pass. Each
 * owner carries counts of its routines and pending invokes, which must stay in step with the lists
 * because stop_all, forget and cancel_invoke use them to skip searches.
 */
#include "engine/core/routine.h"

#include <algorithm>

#include "engine/core/core_access.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/routine_scheduler.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrowing the current exception recovers its type for the handlers. Neither handler
        // throws it on, so the coroutine ends as finished and the scheduler's resume returns
        // normally.
        throw;
    } catch (const std::exception& e) {
        log_exception(std::string("routine failed: ") + e.what());
    } catch (...) {
        log_exception("routine failed with an unknown exception");
    }
}

void Wait::await_suspend(Routine::Handle h) const {
    Engine& e = Engine::current();
    auto& p = h.promise();
    p.wait = kind;
    // Even a wait of 0 seconds lasts until the next frame. At frame 10 and time 2.0, a scaled wait
    // of 0.5 gives min_frame 11 and until 2.5, and both must be reached.
    p.min_frame = e.clock().frame + 1;
    switch (kind) {
        case WaitKind::scaled:
            p.until = e.clock().time + seconds;
            break;
        case WaitKind::realtime:
            p.until = e.clock().unscaled_time + seconds;
            break;
        case WaitKind::end_of_frame:
            // Awaited during the end-of-frame phase itself: the next frame's end.
            p.min_frame = e.clock().frame;
            p.until = 0;
            break;
        default:
            p.until = 0;
            break;
    }
}

// The scheduler owns the frames it took over in start, so those still suspended are destroyed
// here; killed entries have an empty handle.
RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e->handle) e->handle.destroy();
}

RoutineHandle RoutineScheduler::start(Behaviour& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    if (!owner.object().active_in_hierarchy()) {
        log_warning("routine not started: object '" + owner.object().path() + "' is inactive");
        h.destroy();
        return {};
    }
    auto e = std::make_unique<Entry>(Entry{next_id_++, &owner, h});
    Entry& ref = *e;
    entries_.push_back(std::move(e));
    // Counted before the first resume, because a routine that never waits is killed inside it, and
    // kill takes the count down again.
    CoreAccess::routine_count(owner)++;
    resume(ref);  // runs until its first wait, like a plain call
    return RoutineHandle{ref.id};
}

// The entry is held by pointer, so the reference survives entries_ growing when the routine starts
// others. A stop during the run only marks the entry dead, and the kill at the end then destroys
// the frame.
void RoutineScheduler::resume(Entry& e) {
    e.running = true;
    running_depth_++;
    e.handle.resume();
    running_depth_--;
    e.running = false;
    if (e.handle.done()) e.dead = true;
    if (e.dead) kill(e);
}

void RoutineScheduler::kill(Entry& e) {
    if (!e.dead) e.dead = true;
    // A coroutine must not be destroyed while it executes, so resume calls again afterwards. The
    // empty handle makes a repeated kill harmless and keeps the owner's count from dropping twice.
    if (e.running || !e.handle) return;  // destroyed once it suspends
    e.handle.destroy();
    e.handle = {};
    if (e.owner) CoreAccess::routine_count(*e.owner)--;
    e.owner = nullptr;
}

void RoutineScheduler::stop(Behaviour& owner, RoutineHandle handle) {
    for (auto& e : entries_)
        if (e->id == handle.id && e->owner == &owner && !e->dead) kill(*e);
}

void RoutineScheduler::stop_all(Behaviour& owner) {
    if (CoreAccess::routine_count(owner) == 0) return;
    for (auto& e : entries_)
        if (e->owner == &owner && !e->dead) kill(*e);
}

// The two passes never share a wait: end_of_frame is due only in the end-of-frame pass, the other
// kinds only in run_due.
bool RoutineScheduler::due(const Routine::promise_type& p, bool end_of_frame) const {
    const Clock& c = engine_.clock();
    if (end_of_frame) return p.wait == WaitKind::end_of_frame && c.frame >= p.min_frame;
    if (c.frame < p.min_frame) return false;
    switch (p.wait) {
        case WaitKind::scaled:
            return c.time >= p.until;
        case WaitKind::realtime:
            return c.unscaled_time >= p.until;
        case WaitKind::next_frame:
        case WaitKind::none:
            return true;
        default:
            return false;
    }
}

void RoutineScheduler::run_due() {
    // The size is fixed up front, so routines started during the pass, which have already run to
    // their first wait, are not visited again.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (e.dead || e.running) continue;
        if (due(e.handle.promise(), false)) resume(e);
    }
    const size_t m = invocations_.size();
    const Clock& c = engine_.clock();
    for (size_t i = 0; i < m; ++i) {
        if (invocations_[i].dead || !invocations_[i].life->target) continue;
        if (c.frame < invocations_[i].min_frame || c.time < invocations_[i].due) continue;
        // Marked dead and uncounted before the call, so a method that invokes itself again queues
        // a fresh entry and cancelling cannot count this one twice.
        invocations_[i].dead = true;
        Component* owner = invocations_[i].owner;
        CoreAccess::pending_invokes(*owner)--;
        // Copied, and the list is indexed afresh each time, because the called method may queue
        // invocations and move the vector's storage.
        const std::string method = invocations_[i].method;
        try {
            call_method(*owner, method);
        } catch (const std::exception& ex) {
            log_exception("invoke '" + method + "' failed: " + ex.what());
        }
    }
    compact();
}

void RoutineScheduler::run_end_of_frame() {
    // One visit per entry: a routine that awaits end_of_frame again here is already due by frame
    // number, but is not resumed twice in this pass.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (e.dead || e.running) continue;
        if (due(e.handle.promise(), true)) resume(e);
    }
    compact();
}

void RoutineScheduler::compact() {
    // A pass further up the stack may still be using indexes and references into the lists, so
    // nothing is erased while a routine runs.
    if (running_depth_ > 0) return;
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->dead && !e->handle; });
    std::erase_if(invocations_, [](const Invocation& i) { return i.dead || !i.life->target; });
}

void RoutineScheduler::invoke(Component& owner, const std::string& method, float delay) {
    const TypeInfo* info = owner.type_info();
    if (!info || !info->find_method(method)) {
        log_error("invoke: '" + method + "' is not a registered method of " +
                  (info ? info->name : std::string("this component")));
        return;
    }
    const Clock& c = engine_.clock();
    // A negative delay counts as zero, and the call still waits for the next frame: at frame 40
    // and time 3.0, a delay of -2 gives due 3.0 and min_frame 41.
    invocations_.push_back({&owner, owner.life(), method, c.time + std::max(0.0f, delay), c.frame + 1});
    CoreAccess::pending_invokes(owner)++;
}

// A null method cancels every pending invocation of the owner. Entries are only marked here and
// erased by compact, so a run_due loop in progress keeps its indexes.
void RoutineScheduler::cancel_invoke(const Component& owner, const std::string* method) {
    if (CoreAccess::pending_invokes(owner) == 0) return;
    for (auto& i : invocations_)
        if (!i.dead && i.life->target && i.owner == &owner && (!method || i.method == *method)) {
            i.dead = true;
            CoreAccess::pending_invokes(*i.owner)--;
        }
}

bool RoutineScheduler::is_invoking(const Component& owner, const std::string& method) const {
    for (auto& i : invocations_)
        if (!i.dead && i.owner == &owner && i.method == method) return true;
    return false;
}

// Clearing the owner of a routine that is still running lets the later kill skip the count of a
// component that may be gone by then.
void RoutineScheduler::forget(Component& owner) {
    if (auto* b = dynamic_cast<Behaviour*>(&owner)) {
        stop_all(*b);
        // A routine still running (it destroyed its own component) no longer counts for the owner.
        // Every entry naming an owner is in the owner's count, so most owners need no search.
        if (CoreAccess::routine_count(*b) > 0)
            for (auto& e : entries_)
                if (e->owner == b) e->owner = nullptr;
    }
    cancel_invoke(owner, nullptr);
}

size_t RoutineScheduler::active_count() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->dead; }));
}

}  // namespace engine
