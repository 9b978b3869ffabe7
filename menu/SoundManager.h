#pragma once
// The click-sound player of every button. The first one that starts is registered and its object is
// kept across scene loads, so it serves the whole run.
#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

class SoundManager : public engine::Behaviour {
  public:
    // The registered player while its object lives, else null.
    static SoundManager* SM() { return sm_.get(); }

    std::shared_ptr<engine::AudioClip> ClickSound;

    void start() override;
    void on_destroy() override;
    // Plays the click once, only while the sound switch is on.
    void PlayClickSound();

  private:
    static inline engine::Ref<SoundManager> sm_;
    engine::Ref<engine::AudioSource> AS;
    int adEvents = 0;  // the mediation's handle of the handler that pauses sounds during an ad
};
