#include "controls/show_fps.h"

#include <fmt/format.h>
#include <cmath>

void show_fps::start() {
    engine().app().set_target_frame_rate(60);
    fpsText = get_component<engine::Text>();
    if (!fpsText) engine::log_error("show_fps on '" + object().path() + "': no text on this object");
}

void show_fps::update() {
    const float frame = engine::Time::delta();
    const float next = deltaTime + (frame - deltaTime) * 0.1f;
    // Near a steady frame time the step rounds away and the average stops a few float steps short
    // of it, for good: rounded up, a steady 45 would then read 46. Once it cannot move, take the frame.
    deltaTime = next == deltaTime ? frame : next;
    temp = std::ceil(1.0f / deltaTime);
    engine::Text* t = fpsText.get();
    if (!t) return;
    if (temp >= 50) {
        t->text = fmt::format("{}", temp);
        t->color = kGreen;
    } else if (temp >= 40) {
        t->text = fmt::format("{}", temp);
        t->color = kYellow;
    } else if (temp < 40) {
        t->text = fmt::format("{}", temp);
        t->color = kRed;
    }
}

ENGINE_COMPONENT(show_fps, "show_fps") {}
