#pragma once
// The flyer's race track: its gates are this object's children, in order. One gate is live at a
// time (armed, in the active colour) and the one after it shows the next colour; passing the live
// gate arms the next. Passing the first gate starts the lap clock, passing the last one stops it and
// keeps the best lap.
#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "engine/render/debug_draw.h"
#include "engine/ui/ui.h"
#include "platform/track/race_track.h"
#include "track/TrackManagerStatus.h"

class TrackManager : public platform::RaceTrack {
  public:
    std::vector<engine::Ref<engine::Transform>> waypointArray;
    engine::Color inactiveWaypointColor;
    engine::Color nextWaypointColor;
    engine::Color activeWaypointColor;
    float lightRange = 10;       // 0 to 20
    float waypointSound = 0.2f;  // 0 to 1
    float bestLapTime = 999;     // 999: no lap yet
    float lapTime = 0;
    engine::Ref<engine::Text> bestLapTime_UI;  // may be empty
    engine::Ref<engine::Text> lapTime_UI;      // may be empty
    engine::Ref<engine::SceneObject> waypointPrefab;

    // Raised on every finished lap.
    static TrackManagerStatus onTrackManagerFinished;

    void PassedThroughThisPoint(engine::Transform* _waypoint);
    void FindWayPoints();
    void LightRangeUpdate();
    void WaypointSoundLevel();
    engine::SceneObject* CreateWaypoint();

    // The live gate's index.
    int32_t live_gate() const { return waypointCounter; }

    void awake() override;
    void start() override;
    void on_enable() override;
    void on_disable() override;

    // The debug view's markers: every active anchor of every gate.
    void draw_markers(engine::DebugDraw& out) const;

  private:
    void gate_passed(engine::Transform& gate) override { PassedThroughThisPoint(&gate); }
    void find_gates() override { FindWayPoints(); }
    void update_light_range() override { LightRangeUpdate(); }
    void update_sound_level() override { WaypointSoundLevel(); }

    engine::Transform* gate(int32_t index) const;
    int32_t next_gate() const;  // after the live one, wrapping
    engine::Transform* part(engine::Transform& gate, const char* name) const;
    void set_detector(engine::Transform& gate, bool armed) const;
    void paint(engine::Transform& gate, const engine::Color& color) const;
    void arm();
    void retire();
    void lap_timing();
    engine::Routine Timer();

    int32_t waypointCounter = 0;
    engine::RoutineHandle myMethod;
    uint64_t marker_hook_ = 0;
};
