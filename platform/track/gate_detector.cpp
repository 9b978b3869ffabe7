/*
 * Turns the player's entry into the trigger volume into the gate's sound and a report to the
 * track: start() looks up both once and logs what it cannot find, and on_trigger_enter() then
 * works with whatever was found.
 */
#include "platform/track/gate_detector.h"

#include "engine/physics/box_collider.h"

namespace platform {

void GateDetector::start() {
    const std::string where = "GateDetector on '" + object().path() + "'";
    track_ = RaceTrack::find(engine());
    if (!track_) engine::log_error(where + ": no object named \"TrackManager\" with a race track");

    engine::Transform* gate = transform().parent();
    engine::Transform* sound = gate ? gate->find("sound") : nullptr;
    sound_ = sound ? sound->object().get_component<engine::AudioSource>() : nullptr;
    if (!sound_) engine::log_error(where + ": the gate has no \"sound\" child with an audio source");

    // The entry callback depends on a trigger volume, so the box is made one here whatever the
    // scene says.
    if (auto* box = get_component<engine::BoxCollider>())
        box->is_trigger = true;
    else
        engine::log_error(where + ": no box collider to watch");
}

void GateDetector::on_trigger_enter(engine::Collider& other) {
    // Colliders sit on the player's parts; the tag is on the form's top object.
    if (!other.transform().root().object().compare_tag("Player")) return;
    if (engine::AudioSource* s = sound_.get()) s->play();
    engine::Transform* gate = transform().parent();
    // Sound and report are independent: a gate without a sound still counts, and a missing track
    // does not silence the gate.
    if (RaceTrack* t = track_.get(); t && gate) t->gate_passed(*gate);
}

}  // namespace platform

// Described outside the namespace: a describe block specialises an engine template.
using namespace platform;

ENGINE_COMPONENT(platform::GateDetector, "GateDetector") {
    t.needs_object("TrackManager", "the gates report to the race track on the object named \"TrackManager\"");
}
