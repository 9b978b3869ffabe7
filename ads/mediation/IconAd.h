#pragma once
// Turns the UI image it sits on into the icon ad of one screen while its object is active.
#include "engine/core/scene_object.h"

namespace Quillon {

class IconAd : public engine::Behaviour {
  public:
    int SequenceIndex = 0;  // the screen whose icon settings are shown

    void on_enable() override;
    void on_disable() override;
    void start() override;

  private:
    void ShowIconAd();
    void HideIconAd();
    // Activated before the mediation existed (earlier in the same scene): show once it does.
    bool pending = false;
};

}  // namespace Quillon
