#pragma once
// A test read-out of the real frame time and rate, drawn in the top-left corner. It smooths the
// unscaled frame time, so it keeps showing the real rate while the game is paused.
#include "engine/engine.h"
#include "engine/ui/gui.h"

class FPSDisplay : public engine::Behaviour {
  public:
    void update() override;
    void on_gui(engine::Gui& gui) override;

  private:
    float deltaTime = 0;
};
