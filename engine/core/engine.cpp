/*
 * Runs the engine's frame and the clocks behind it. A frame advances time, catches up on fixed
 * steps, takes input, runs posted tasks and pending starts, then goes through update, routines,
 * late update and drawing. Removals and scene loads wait for the end of the frame, after the loops
 * over behaviours. Those loops go by index and test the runnable flag just before each call, since
 * one behaviour's callback can add others or switch them off. The static Time calls read the clock
 * of whichever engine was made current last.
 */
#include "engine/core/engine.h"

#include <algorithm>

#include "engine/core/core_access.h"
#include "engine/core/files.h"
#include "engine/core/guarded.h"
#include "engine/core/json_read.h"
#include "engine/core/paths.h"
#include "engine/core/registry.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene_loader.h"

namespace engine {

namespace {

Engine* g_current = nullptr;

// Drops the reason for a failure and leaves `out` untouched.
bool read_text(const std::filesystem::path& p, std::string& out) {
    auto text = read_file(p);
    if (!text) return false;
    out = std::move(*text);
    return true;
}

}  // namespace

void Engine::make_current() {
    g_current = this;
}

// ---- Time ----

float Time::delta() {
    const Clock& c = Engine::current().clock();
    return c.in_fixed_step ? c.fixed_delta : c.delta;
}
float Time::unscaled_delta() {
    return Engine::current().clock().unscaled_delta;
}
float Time::fixed_delta() {
    return Engine::current().clock().fixed_delta;
}
void Time::set_fixed_delta(float dt) {
    // Zero or less is ignored: with a step of 0 the loop in run_fixed_steps() would never drain
    // its accumulator.
    if (dt > 0) Engine::current().clock().fixed_delta = dt;
}
float Time::scale() {
    return Engine::current().clock().scale;
}
void Time::set_scale(float s) {
    // A negative scale or NaN becomes 0, which stops scaled time and fixed steps while unscaled
    // time runs on.
    Engine::current().clock().scale = std::max(0.0f, s);
}
double Time::time() {
    const Clock& c = Engine::current().clock();
    return c.in_fixed_step ? c.fixed_time : c.time;
}
double Time::unscaled_time() {
    return Engine::current().clock().unscaled_time;
}
int64_t Time::frame_count() {
    return Engine::current().clock().frame;
}

// ---- Engine ----

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
    make_current();
    clock_.fixed_delta = config_.fixed_delta;
    if (!config_.assets_dir.empty()) set_assets_dir(config_.assets_dir);
    prefs_ =
        config_.prefs_path.empty() ? std::make_unique<Prefs>() : std::make_unique<Prefs>(config_.prefs_path);
    app_.headless = config_.headless;
    routines_ = std::make_unique<RoutineScheduler>(*this);
    // Only a warning, as scene files can also be loaded without the index.
    if (const Result<> index = load_build_index(); !index) log_warning(index.message());
}

Engine::~Engine() {
    make_current();
    // Objects go first, while routines, modules and prefabs still exist for code that runs during
    // their removal. The list is copied so that the argument stays whole if `roots_` changes
    // meanwhile.
    destroy_now(std::vector<SceneObject*>(roots_));
    if (prefs_->dirty() && !prefs_->commit() && prefs_->load_error().empty())
        log_error("the preferences changed since the last save could not be saved at exit");
    routines_.reset();
    modules_.clear();
    prefabs_.clear();
    if (g_current == this) g_current = nullptr;
}

Engine& Engine::current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}
Engine* Engine::current_or_null() {
    return g_current;
}

Result<> Engine::load_build_index() {
    const auto file = assets_dir() / "scenes" / "build.json";
    std::string text;
    if (!read_text(file, text)) return Error("no build index at " + file.string(), in_file(file.string()));
    const Result<json> parsed = parse_json_file(text, file.string());
    if (!parsed) return parsed.error();
    const json& doc = *parsed;
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
        return Error(file.string() + ": expected {\"scenes\": [names...]}", in_file(file.string()));
    // Cleared only once the document has the right shape, so a missing or malformed file leaves
    // the earlier list alone.
    build_scenes_.clear();
    for (const auto& s : doc["scenes"]) {
        if (!s.is_string()) return Error(file.string() + ": scene names are strings", in_file(file.string()));
        build_scenes_.push_back(s.get<std::string>());
    }
    return {};
}

// ---- the frame ----

void Engine::step() {
    step(config_.frame_time);
}

void Engine::step(double dt) {
    make_current();
    clock_.frame++;
    // The frame count still rises, but this calls the modules' end_of_frame() and not the engine's
    // own, so removals, scene loads and preference commits wait until the game is released.
    if (held_) {
        clock_.unscaled_delta = clock_.delta = 0;
        for (size_t mi = 0; mi < modules_.size(); ++mi) modules_[mi]->input();
        if (!config_.headless)
            for (size_t mi = 0; mi < modules_.size(); ++mi) modules_[mi]->draw();
        for (size_t mi = 0; mi < modules_.size(); ++mi) modules_[mi]->end_of_frame();
        return;
    }
    clock_.unscaled_delta = static_cast<float>(dt);
    clock_.unscaled_time += dt;
    // The cap applies before the scale: a stall of 0.5 s at scale 2 gives 1/3 * 2, about 0.67 s.
    // Unscaled time takes the full 0.5 s.
    clock_.delta = std::min(static_cast<float>(dt), clock_.max_delta) * clock_.scale;
    clock_.time += clock_.delta;

    run_fixed_steps();

    // Module loops go by index: a callback inside one may create a module on its first use.
    for (size_t mi = 0; mi < modules_.size(); ++mi) modules_[mi]->input();
    // Ahead of the pending starts, so a behaviour that a task queues can start and get its first
    // update in this same frame.
    run_posted();

    run_pending_starts();

    run_update_phase();

    run_due_delayed_destroys();
    routines_->run_due();
    for (size_t mi = 0; mi < modules_.size(); ++mi) modules_[mi]->after_update();

    for (size_t i = 0; i < late_updaters_.size(); ++i) {
        Behaviour* b = late_updaters_[i];
        if (CoreAccess::runnable(*b)) guarded(*b, "late_update", [b] { b->late_update(); });
    }
    for (size_t mi = 0; mi < modules_.size(); ++mi) modules_[mi]->after_late_update();

    if (!config_.headless)
        for (size_t mi = 0; mi < modules_.size(); ++mi) modules_[mi]->draw();

    end_of_frame();
}

void Engine::run_update_phase() {
    // One try block around the loop keeps the hot path a plain virtual call; a throw is logged and
    // the loop goes on after the behaviour that threw.
    size_t i = 0;
    // `i` lives outside the try block so that the handlers know which behaviour threw. They must
    // step past it, or it would be called again and again: a throw at index 3 is logged and the
    // loop resumes at 4.
    while (i < updaters_.size()) {
        try {
            for (; i < updaters_.size(); ++i) {
                Behaviour* b = updaters_[i];
                if (CoreAccess::runnable(*b)) b->update();
            }
        } catch (const std::exception& e) {
            log_exception("update of '" + updaters_[i]->object().path() + "' failed: " + e.what());
            ++i;
        } catch (...) {
            log_exception("update of '" + updaters_[i]->object().path() + "' failed");
            ++i;
        }
    }
}

void Engine::run_frames(int64_t frames) {
    // Quitting is checked between frames, so the frame that asks for it still finishes.
    for (int64_t i = 0; i < frames && !app_.quit_requested(); ++i) step();
}

void Engine::run_seconds(double seconds) {
    // The small margin absorbs rounding: sixty steps of 1/60 may add up to slightly less than 1,
    // which would otherwise cost a 61st frame.
    const double end = clock_.unscaled_time + seconds - 1e-9;
    while (clock_.unscaled_time < end && !app_.quit_requested()) step();
}

void Engine::run_fixed_steps() {
    // What is left over carries into the next frame: a delta of 0.05 with a step of 0.02 runs two
    // steps and keeps 0.01. At scale 1 and that step, the cap on delta allows at most 17 steps a
    // frame.
    clock_.accumulator += clock_.delta;
    while (clock_.accumulator >= clock_.fixed_delta) {
        clock_.accumulator -= clock_.fixed_delta;
        clock_.fixed_time += clock_.fixed_delta;
        // While this is set, Time::delta() and Time::time() answer with the fixed clock, for the
        // modules' fixed_step() as well as for behaviours.
        clock_.in_fixed_step = true;
        for (size_t i = 0; i < fixed_updaters_.size(); ++i) {
            Behaviour* b = fixed_updaters_[i];
            if (CoreAccess::runnable(*b)) guarded(*b, "fixed_update", [b] { b->fixed_update(); });
        }
        for (size_t mi = 0; mi < modules_.size(); ++mi) modules_[mi]->fixed_step(clock_.fixed_delta);
        clock_.in_fixed_step = false;
    }
}

void Engine::run_pending_starts() {
    // The size is read anew each round, so a behaviour queued by another's start() is started in
    // the same pass.
    for (size_t i = 0; i < pending_starts_.size(); ++i) {
        Behaviour* b = pending_starts_[i].get();
        // The Ref is empty when the behaviour was destroyed while waiting.
        if (!b) continue;
        // One that is not live leaves the queue without starting. take_start() has cleared its
        // queued mark, so it can be queued again later.
        if (CoreAccess::take_start(*b)) guarded(*b, "start", [b] { b->start(); });
    }
    pending_starts_.clear();
}

void Engine::post(std::function<void()> task) {
    std::lock_guard lock(posted_mutex_);
    posted_.push_back(std::move(task));
}

void Engine::run_posted() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(posted_mutex_);
        // Tasks are taken out under the lock but run without it. A task can therefore call post()
        // without deadlocking, and what it posts runs in the next frame.
        tasks.swap(posted_);
    }
    for (auto& t : tasks) {
        try {
            t();
        } catch (const std::exception& e) {
            log_exception(std::string("main-thread task failed: ") + e.what());
        }
    }
}

void Engine::end_of_frame() {
    routines_->run_end_of_frame();
    for (size_t mi = 0; mi < modules_.size(); ++mi) modules_[mi]->end_of_frame();
    destroy_marked();
    if (pending_load_) {
        SceneInfo next = *pending_load_;
        // Cleared before loading starts, so a load requested while this one runs is kept for a
        // later frame.
        pending_load_.reset();
        if (staged_loads_) {
            // A new request replaces a staged load still in progress.
            staged_ = std::make_unique<StagedLoad>();
            staged_->info = std::move(next);
            advance_staged_load();
        } else if (const Result<> loaded = load_scene_file(next.file, next.name); !loaded) {
            log_error("scene '" + next.name + "' was not loaded: " + loaded.message());
        }
    } else if (staged_) {
        advance_staged_load();
    }
    if (prefs_->dirty()) prefs_->commit_when_due(clock_.unscaled_time);
    // Destroyed behaviours leave all four lists in one sweep here, where no loop of the frame is
    // indexing them.
    if (behaviours_dirty_) {
        erase_behaviours([](Behaviour* b) { return b->destroyed(); });
        behaviours_dirty_ = false;
    }
}

}  // namespace engine
