#pragma once
// Small menu buttons that need no screen logic of their own: open a scene by name, or quit the game
// (the desktop's Quit; the window closes at the end of the frame).
#include <string>

#include "engine/core/events.h"
#include "engine/engine.h"
#include "engine/ui/ui.h"

class SceneButton : public engine::Behaviour {
  public:
    std::string scene;

    void Open();
    void Quit();
};

// On a level button: a click while the level is locked shakes the button briefly and says what opens
// it, instead of doing nothing.

class LockedFeedback : public engine::Behaviour, public engine::PointerHandler {
  public:
    int level = 0;                      // the button's level index
    engine::Ref<engine::Text> message;  // optional: where the reason is shown
    float shake_seconds = 0.35f;

    void on_pointer_click() override;
    bool shaking() const { return shaking_; }

  private:
    engine::Routine Shake();
    bool shaking_ = false;
};
