#pragma once
// A test read-out of the frame rate in the text on this object: green from 50 frames per second,
// yellow from 40, red below. It smooths the scaled frame time, so a paused game reads very fast.
#include "engine/engine.h"
#include "engine/ui/ui.h"

class show_fps : public engine::Behaviour {
  public:
    static constexpr engine::Color kGreen{0, 1, 0, 1};
    static constexpr engine::Color kYellow{1, 0.92156863f, 0.015686275f, 1};
    static constexpr engine::Color kRed{1, 0, 0, 1};

    void start() override;
    void update() override;

  private:
    engine::Ref<engine::Text> fpsText;
    float deltaTime = 0;
    float temp = 0;
};
