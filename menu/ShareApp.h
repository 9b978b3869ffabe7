#pragma once
// Hands a short text about the game to the phone's share function.
#include <string>

#include "engine/core/scene_object.h"

class ShareApp : public engine::Behaviour {
  public:
    // The title and the store link come from the build's settings.
    void awake() override;
    void shareText();

  private:
    std::string subject;
    std::string body;
};
