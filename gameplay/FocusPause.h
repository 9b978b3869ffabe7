#pragma once
// Pauses a level when the window loses the focus, the way the pause button does (its click, so the
// pause panel shows and the effects fall silent). Coming back leaves the game paused until the player
// resumes. The menus never pause: there the mixer only lowers the music.
#include "engine/core/scene_object.h"

class FocusPause : public engine::Behaviour {
  public:
    void update() override;

  private:
    bool was_focused_ = true;
};
