#include "platform/controllers/touch_buttons.h"

#include <algorithm>

#include "engine/ui/gui.h"
#include "engine/ui/ui_system.h"

namespace platform {

namespace {

// In the HUD's 1920x1080 frame fitted into the safe area, as its buttons are laid out: a thumb's
// square at the right edge, the lower one above FIRE (24 + 240 from the bottom) with a gap.
constexpr engine::Vec2 kFrame{1920, 1080};
constexpr float kSide = engine::kSmallestTap, kMargin = 24, kGap = engine::kTapGap;
constexpr float kLowerBottom = kMargin + 240 + kGap;

engine::InputState& input(engine::Engine& e) {
    return e.module<engine::InputSystem>().state();
}

}  // namespace

engine::InputState::Zone touch_button_area(const engine::UiScreen& screen, TouchSlot slot) {
    const engine::ScreenRect safe = screen.safe_rect();
    const float unit = std::max(std::min(safe.w / kFrame.x, safe.h / kFrame.y), 1e-3f);
    const float side = kSide * unit;
    const float bottom = (kLowerBottom + (slot == TouchSlot::upper ? kSide + kGap : 0.0f)) * unit;
    return {safe.x + safe.w - kMargin * unit - side, safe.y + bottom, side, side};
}

void show_touch_button(engine::Engine& e, const std::string& name, TouchSlot slot) {
    input(e).set_touch_zone(name, touch_button_area(e.module<engine::UiSystem>().screen(), slot));
}

void hide_touch_button(engine::Engine& e, const std::string& name) {
    if (auto* in = e.find_module<engine::InputSystem>()) in->state().remove_touch_zone(name);
}

void draw_touch_button(engine::Engine& e, engine::Gui& gui, const std::string& label, TouchSlot slot) {
    if (!input(e).touch_in_use()) return;
    engine::UiScreen screen = e.module<engine::UiSystem>().screen();
    screen.size = {gui.screen_width(), gui.screen_height()};
    const auto a = touch_button_area(screen, slot);
    engine::GuiStyle style;
    style.align = engine::GuiStyle::Align::middle_center;
    style.font_size = std::max(16, static_cast<int>(a.h * 0.28f));
    // The label's rect is from the top-left corner.
    gui.label(a.x, gui.screen_height() - a.y - a.h, a.w, a.h, label, style);
}

}  // namespace platform
