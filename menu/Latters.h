#pragma once
// Types its text element's text out letter by letter, with a tick for each letter.
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"

class Latters : public engine::Behaviour {
  public:
    std::shared_ptr<engine::AudioClip> tic;
    float letterPause = 0;  // seconds between letters

    void start() override;

  private:
    engine::Routine type_text();

    std::string message;
    engine::Ref<engine::Text> textComp;
    engine::Ref<engine::AudioSource> tictic;
};
