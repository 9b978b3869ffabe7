#pragma once
// The trigger volume of one race gate, on the gate's "Detector" child: when the player flies into it,
// it plays the gate's pass sound and tells the track. The track arms only the live gate's detector.
#include "engine/audio/audio.h"
#include "engine/engine.h"
#include "platform/track/race_track.h"

namespace platform {

class GateDetector : public engine::Behaviour {
  public:
    void start() override;
    void on_trigger_enter(engine::Collider& other) override;

    RaceTrack* track() const { return track_.get(); }
    engine::AudioSource* pass_sound() const { return sound_.get(); }

  private:
    engine::Ref<RaceTrack> track_;
    engine::Ref<engine::AudioSource> sound_;
};

}  // namespace platform
