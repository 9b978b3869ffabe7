/*
 * Runs a lap race over gates taken from the object's children. start() collects them, disarms them
 * all and arms the first; each pass then retires the live gate, moves waypointCounter on, updates
 * the lap clock and arms the new live gate, in that order. The counter is the state these steps
 * share, so moving it earlier or later changes which gate they act on. The clock is a coroutine
 * started and stopped by lap_timing().
 */
#include "track/TrackManager.h"

#include <fmt/format.h>
#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"

// One signal shared by every track, so a listener must remove its own handler when it goes away.
TrackManagerStatus TrackManager::onTrackManagerFinished;

namespace {

std::string seconds_text(float s) {
    return fmt::format("{:.2f} sec", s);
}

// The debug view's hook for one track; found again by its id when the track goes away.
struct MarkerHook {
    engine::Ref<TrackManager> track;
    uint64_t id;
    void operator()(engine::DebugDraw& out) const {
        if (const TrackManager* t = track.get(); t && t->is_live()) t->draw_markers(out);
    }
};

}  // namespace

void TrackManager::awake() {
    // A track object left without gates stays out of the way.
    if (transform().child_count() == 0) object().set_active(false);
}

void TrackManager::start() {
    // The list is rebuilt from the children here, so whatever it held before is dropped.
    FindWayPoints();
    for (const auto& g : waypointArray) {
        engine::Transform* t = g.get();
        if (!t) continue;
        // A missing part is only logged: the track still runs, since set_detector() and paint()
        // skip parts they can't find.
        for (const char* name : {"NeonPipes", "Detector", "lights"})
            if (!part(*t, name))
                engine::log_error("TrackManager: gate '" + t->object().path() + "' has no \"" + name +
                                  "\" child");
        // Every detector goes off first, so that arm() leaves just the live gate able to detect.
        set_detector(*t, false);
    }
    arm();
}

void TrackManager::on_enable() {
    // Markers show only in the debug view, which the renderer draws only when it is on.
    auto& drawers = engine().module<engine::Renderer>().debug_drawers;
    // A std::function can't be compared with another, so the hook carries this id for on_disable()
    // to find it by.
    marker_hook_ = instance_id();
    drawers.push_back(MarkerHook{engine::Ref<TrackManager>(this), marker_hook_});
}

void TrackManager::on_disable() {
    if (auto* r = engine().find_module<engine::Renderer>())
        std::erase_if(r->debug_drawers, [this](const std::function<void(engine::DebugDraw&)>& f) {
            // target() gives null for a drawer of another type, so other drawers stay in the list.
            const MarkerHook* h = f.target<MarkerHook>();
            return h && h->id == marker_hook_;
        });
    marker_hook_ = 0;
}

// An index outside the list gives null, which makes arm() and retire() do nothing on a track
// without gates.
engine::Transform* TrackManager::gate(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= waypointArray.size()) return nullptr;
    return waypointArray[static_cast<size_t>(index)].get();
}

// Looks at direct children only and returns the first whose name matches exactly, or null.
engine::Transform* TrackManager::part(engine::Transform& g, const char* name) const {
    for (engine::Transform* c : g.children())
        if (c->object().name == name) return c;
    return nullptr;
}

// With four gates, 2 leads to 3 and 3 wraps to 0. With one gate or none the result is 0.
int32_t TrackManager::next_gate() const {
    return static_cast<size_t>(waypointCounter) + 1 >= waypointArray.size() ? 0 : waypointCounter + 1;
}

void TrackManager::set_detector(engine::Transform& g, bool armed) const {
    if (engine::Transform* d = part(g, "Detector")) d->object().set_active(armed);
}

void TrackManager::paint(engine::Transform& g, const engine::Color& color) const {
    engine::Transform* pipes = part(g, "NeonPipes");
    if (auto* r = pipes ? pipes->object().get_component<engine::MeshRenderer>() : nullptr) {
        // The renderer's own instance: the gates share one material asset.
        const auto& m = r->material();
        m->set_color("_Color", color);
        m->set_color("_EmissionColor", color);
    }
    if (engine::Transform* lights = part(g, "lights"))
        for (engine::Transform* c : lights->children())
            if (auto* l = c->object().get_component<engine::Light>()) l->color = color;
}

// Works on the gate waypointCounter points to now, so the counter must be moved before the call.
void TrackManager::arm() {
    engine::Transform* live = gate(waypointCounter);
    if (!live) return;
    set_detector(*live, true);
    paint(*live, activeWaypointColor);
    const int32_t n = next_gate();
    // A single gate is its own next gate and must stay armed.
    if (n == waypointCounter) return;
    if (engine::Transform* next = gate(n)) {
        // On a two-gate track the next gate is the one just retired, so here its inactive colour
        // gives way to the next colour.
        set_detector(*next, false);
        paint(*next, nextWaypointColor);
    }
}

// Must run before the counter moves, or it would switch off the gate about to go live.
void TrackManager::retire() {
    if (engine::Transform* live = gate(waypointCounter)) {
        set_detector(*live, false);
        paint(*live, inactiveWaypointColor);
    }
}

void TrackManager::PassedThroughThisPoint(engine::Transform* /*_waypoint*/) {
    const int32_t next = next_gate();
    // On a one-gate track the gate stays live: disarming and re-arming it while the flyer is still
    // inside would count a new pass every physics step.
    if (next != waypointCounter) retire();
    waypointCounter = next;
    lap_timing();
    arm();
}

// Reads the counter after it has moved: 1 means the first gate was just passed, 0 means the last
// one was. With four gates the clock therefore runs from gate 0 to gate 3, and the stretch back to
// gate 0 is not timed.
void TrackManager::lap_timing() {
    if (waypointCounter == 1) {
        myMethod = start_routine(Timer());
    } else if (waypointCounter == 0) {
        // Listeners run before the comparison below, so they see the finished time in lapTime
        // while bestLapTime still holds the earlier record.
        if (!onTrackManagerFinished.empty()) onTrackManagerFinished();
        stop_routine(myMethod);
        // lapTime keeps its value after the routine stops, until the next Timer() resets it. An
        // equal time is not a new best.
        if (lapTime < bestLapTime) {
            bestLapTime = lapTime;
            if (engine::Text* t = bestLapTime_UI.get()) t->text = seconds_text(lapTime);
        }
    }
}

// Never ends by itself; lap_timing() stops it through myMethod. The time is a sum of whole frame
// deltas, so at 60 frames per second it grows in steps of about 0.017 sec.
engine::Routine TrackManager::Timer() {
    lapTime = 0;
    while (true) {
        co_await engine::end_of_frame();
        lapTime += engine::Time::delta();
        if (engine::Text* t = lapTime_UI.get()) t->text = seconds_text(lapTime);
    }
}

void TrackManager::FindWayPoints() {
    waypointArray.clear();
    // The order of the children is the order of the race, so reordering them changes the course.
    for (engine::Transform* c : transform().children()) waypointArray.emplace_back(c);
}

// Changing lightRange alone alters no light; this copies it to the gates now in waypointArray.
void TrackManager::LightRangeUpdate() {
    for (const auto& g : waypointArray)
        if (engine::Transform* t = g.get())
            if (engine::Transform* lights = part(*t, "lights"))
                for (auto* l : lights->object().get_components_in_children<engine::Light>(true))
                    l->range = lightRange;
}

// A gate without a "sound" child is skipped, and start() doesn't report it either.
void TrackManager::WaypointSoundLevel() {
    for (const auto& g : waypointArray)
        if (engine::Transform* t = g.get())
            if (engine::Transform* s = part(*t, "sound"))
                if (auto* a = s->object().get_component<engine::AudioSource>()) a->set_volume(waypointSound);
}

// Returns null if there is no template or the copy fails. The new gate is not added to
// waypointArray, so FindWayPoints() has to run before it counts as part of the course.
engine::SceneObject* TrackManager::CreateWaypoint() {
    const engine::SceneObject* original = waypointPrefab.get();
    if (!original) {
        engine::log_error("TrackManager on '" + object().path() + "': no gate template to copy");
        return nullptr;
    }
    engine::SceneObject* g = engine().instantiate(*original, &object());
    if (!g) return nullptr;
    // Clears the placement carried over from the template, so the copy starts at its parent's
    // origin at normal size.
    g->transform().set_rotation(engine::kIdentity);
    g->transform().local_scale = {1, 1, 1};
    g->transform().local_position = {0, 0, 0};
    return g;
}

void TrackManager::draw_markers(engine::DebugDraw& out) const {
    const engine::Color red{1, 0, 0, 0.6f};
    // Walks the children directly instead of waypointArray, so markers don't depend on the list
    // having been filled.
    for (const engine::Transform* g : transform().children())
        for (const engine::Transform* c : g->children()) {
            const std::string& n = c->object().name;
            if ((n == "p0" || n == "pm0" || n == "p1") && c->object().active_in_hierarchy())
                out.sphere(c->position(), 0.5f, red);
        }
}

ENGINE_COMPONENT(TrackManager, "TrackManager") {
    t.field("waypointArray", &TrackManager::waypointArray)
        .doc("the gates in order; refilled from this object's children");
    t.field("inactiveWaypointColor", &TrackManager::inactiveWaypointColor)
        .doc("colour of gates neither live nor next");
    t.field("nextWaypointColor", &TrackManager::nextWaypointColor)
        .doc("colour of the gate after the live one");
    t.field("activeWaypointColor", &TrackManager::activeWaypointColor).doc("colour of the live gate");
    t.field("lightRange", &TrackManager::lightRange).doc("range of every gate's light, units, 0 to 20");
    t.field("waypointSound", &TrackManager::waypointSound).doc("volume of every gate's sound, 0 to 1");
    t.field("bestLapTime", &TrackManager::bestLapTime).doc("best lap in seconds; 999 means no lap yet");
    t.field("lapTime", &TrackManager::lapTime).doc("seconds of the lap under way");
    t.field("bestLapTime_UI", &TrackManager::bestLapTime_UI).doc("text showing the best lap (may be empty)");
    t.field("lapTime_UI", &TrackManager::lapTime_UI).doc("text showing the lap under way (may be empty)");
    t.field("waypointPrefab", &TrackManager::waypointPrefab)
        .doc("template of a gate, copied when a designer adds one");
    t.method("FindWayPoints", &TrackManager::FindWayPoints);
    t.method("LightRangeUpdate", &TrackManager::LightRangeUpdate);
    t.method("WaypointSoundLevel", &TrackManager::WaypointSoundLevel);
    t.method("CreateWaypoint", &TrackManager::CreateWaypoint);
}
