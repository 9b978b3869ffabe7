/*
 * Keeps a running average of the frame time in update() and draws it in on_gui().
 */
#include "controls/FPSDisplay.h"

#include <fmt/format.h>

void FPSDisplay::update() {
    // Moves a tenth of the way to the newest frame time: from 0.020 s, a frame of 0.030 s gives
    // 0.021 s.
    deltaTime += (engine::Time::unscaled_delta() - deltaTime) * 0.1f;
}

void FPSDisplay::on_gui(engine::Gui& gui) {
    const int w = static_cast<int>(gui.screen_width());
    const int h = static_cast<int>(gui.screen_height());
    // Two hundredths of the screen's height, in whole pixels.
    const int s = h * 2 / 100;
    engine::GuiStyle style;
    style.align = engine::GuiStyle::Align::upper_left;
    style.font_size = s;
    style.color = {0, 0, 0.5f, 1};
    // An average of 0.020 s reads as 20.0 ms (50 fps).
    const float msec = deltaTime * 1000.0f;
    const float fps = 1.0f / deltaTime;
    gui.label(0, 0, static_cast<float>(w), static_cast<float>(s),
              fmt::format("{:.1f} ms ({:.0f} fps)", msec, fps), style);
}

ENGINE_COMPONENT(FPSDisplay, "FPSDisplay") {}
