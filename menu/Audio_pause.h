#pragma once
// Keeps an audio source's volume on the saved music or sound switch, every frame. Sound-effect
// sources also fall silent while the gameplay is paused or a level has ended.
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

class Audio_pause : public engine::Behaviour {
  public:
    bool is_music = false;
    bool is_sound = false;

    void start() override;
    void update() override;

  private:
    void volume_step();
    engine::Ref<engine::AudioSource> audio_source;
};
