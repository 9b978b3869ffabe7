#include "platform/controllers/touch_buttons.h"

#include <algorithm>

#include "engine/ui/gui.h"
#include "engine/ui/ui_system.h"

namespace platform {

namespace {

// Shares of the screen's height, from the bottom: the fire buttons end below 0.28.
constexpr float kSide = 0.17f, kLowerBottom = 0.28f, kGap = 0.04f, kRightMargin = 0.03f;

engine::InputState& input(engine::Engine& e) {
    return e.module<engine::InputSystem>().state();
}

}  // namespace

engine::InputState::Zone touch_button_area(const engine::Vec2& screen, TouchSlot slot) {
    const float side = screen.y * kSide;
    const float bottom = screen.y * (kLowerBottom + (slot == TouchSlot::upper ? kSide + kGap : 0.0f));
    return {screen.x * (1 - kRightMargin) - side, bottom, side, side};
}

void show_touch_button(engine::Engine& e, const std::string& name, TouchSlot slot) {
    input(e).set_touch_zone(name, touch_button_area(e.module<engine::UiSystem>().screen_size, slot));
}

void hide_touch_button(engine::Engine& e, const std::string& name) {
    if (auto* in = e.find_module<engine::InputSystem>()) in->state().remove_touch_zone(name);
}

void draw_touch_button(engine::Engine& e, engine::Gui& gui, const std::string& label, TouchSlot slot) {
    if (!input(e).touch_in_use()) return;
    const auto a = touch_button_area({gui.screen_width(), gui.screen_height()}, slot);
    engine::GuiStyle style;
    style.align = engine::GuiStyle::Align::middle_center;
    style.font_size = std::max(16, static_cast<int>(a.h * 0.22f));
    // The label's rect is from the top-left corner.
    gui.label(a.x, gui.screen_height() - a.y - a.h, a.w, a.h, label, style);
}

}  // namespace platform
