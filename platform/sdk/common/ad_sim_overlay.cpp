// The overlays that stand for the networks' creatives in a window: banners as strips, full-screen
// ads over the whole frame with their close hint, rewarded countdown and skip button.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/window.h"
#include "platform/sdk/common/ad_sim.h"

namespace ad_sim {

// Paints the shown ads over the finished frame, oldest first, so a later ad covers an earlier one.
// It reads the list and the settings but changes neither: the countdown is worked out afresh from
// the ad's opening time, and presses are handled elsewhere against the same corner_button()
// rectangle. Ad rectangles are in pixels while ImGui draws in its own units, so positions go
// through pt() and font sizes are divided by the vertical scale.
void AdSim::draw() {
    engine::Window* window = engine::Window::current();
    if (!window || shown_.empty() || engine_.held()) return;
    // The renderer has closed its immediate-mode frame by now; a frame of our own lays the ads over
    // everything it drew.
    window->begin_ui_frame();
    ImDrawList* list = ImGui::GetForegroundDrawList();
    ImFont* font = window->ui_font() ? window->ui_font() : ImGui::GetFont();
    const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
    // A scale of zero would make the divisions below blow up, so it counts as 1. With a scale of
    // 2, pixel 400 is drawn at 200.
    const float sx = scale.x > 0 ? scale.x : 1, sy = scale.y > 0 ? scale.y : 1;
    auto pt = [&](double x, double y) {
        return ImVec2(static_cast<float>(x) / sx, static_cast<float>(y) / sy);
    };
    // Takes the centre in pixels but the size already in ImGui units; the measured extent is in
    // those units too, so it is subtracted after the conversion.
    auto centred = [&](const std::string& text, float size, double cx, double cy, ImU32 colour) {
        const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, text.c_str());
        const ImVec2 at = pt(cx, cy);
        list->AddText(font, size, ImVec2(at.x - extent.x / 2, at.y - extent.y / 2), colour, text.c_str());
    };
    const ImU32 white = IM_COL32(255, 255, 255, 255);
    const ImU32 grey = IM_COL32(200, 200, 210, 255);
    auto accent = [](Network n) {
        switch (n) {
            case Network::admob:
                return IM_COL32(52, 120, 220, 255);
            case Network::audience_network:
                return IM_COL32(40, 90, 170, 255);
            case Network::orbel:
                return IM_COL32(150, 60, 190, 255);
        }
        return IM_COL32(90, 90, 90, 255);
    };
    const double t = now();
    for (const auto& s : shown_) {
        // An object can die after the last purge(), so its ad is skipped here as well.
        if (s.request.life.expired()) continue;
        const ShownAd& a = s.ad;
        const ScreenRect& r = a.rect;
        const std::string network = network_title(a.network);
        if (a.format == Format::banner) {
            list->AddRectFilled(pt(r.x, r.y), pt(r.x + r.width, r.y + r.height), accent(a.network));
            list->AddRect(pt(r.x, r.y), pt(r.x + r.width, r.y + r.height), white);
            // Text follows the strip's height within limits: 50 pixels gives 20, while 200 would
            // give 80 and is held at 32.
            const float size = static_cast<float>(std::clamp(r.height * 0.4, 10.0, 32.0)) / sy;
            centred(network + " test banner", size, r.x + r.width / 2, r.y + r.height / 2, white);
            continue;
        }
        // Native ads get no overlay.
        if (!a.full_screen()) continue;
        list->AddRectFilled(pt(r.x, r.y), pt(r.x + r.width, r.y + r.height), IM_COL32(12, 14, 22, 240));
        // This is half the height of the coloured band, which reaches as far above the middle as
        // below: on 1080 pixels it is 194.4 each way, 36% of the screen together.
        const double band = r.height * 0.18;
        list->AddRectFilled(pt(r.x, r.y + r.height / 2 - band), pt(r.x + r.width, r.y + r.height / 2 + band),
                            accent(a.network));
        const float big = static_cast<float>(std::max(24.0, r.height * 0.07)) / sy;
        // No text under 14 CSS pixels.
        const double css = screen_pixel_ratio();
        const float small = static_cast<float>(std::max(16.0 * css, r.height * 0.035)) / sy;
        const float button_size = static_cast<float>(22.0 * css) / sy;
        centred(network, big, r.x + r.width / 2, r.y + r.height / 2 - band * 0.45, white);
        centred(std::string("Test ") + format_title(a.format), small, r.x + r.width / 2,
                r.y + r.height / 2 + band * 0.35, white);
        // Worded for the input in use: a phone's player taps. Only the corner button ends the ad.
        const std::string press = engine::Input::touch_in_use() ? "Tap" : "Click";
        std::string hint = press + " Close to go back to the game";
        std::string button = "Close";
        if (a.format == Format::rewarded) {
            // Opened at 10.0 with a countdown of 5, at 12.3 there are 2.7 seconds left, shown as
            // 3. Rounding up keeps the hint from reading 0 while the button still says Skip. At
            // exactly 0 it turns to Close, the same moment from which a press counts as watched.
            const double left = settings_.rewarded_countdown - (t - a.opened_at);
            if (left > 0) {
                hint = "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
                button = "Skip";
            } else {
                hint = "Reward earned - " + press + " Close";
            }
        }
        // The press test uses this same rectangle, so what is drawn is what reacts.
        const ScreenRect b = corner_button();
        list->AddRectFilled(pt(b.x, b.y), pt(b.x + b.width, b.y + b.height), IM_COL32(60, 60, 70, 255));
        list->AddRect(pt(b.x, b.y), pt(b.x + b.width, b.y + b.height), grey);
        centred(button, button_size, b.x + b.width / 2, b.y + b.height / 2, white);
        centred(hint, small, r.x + r.width / 2, r.y + r.height * 0.85, grey);
    }
    // Closes the frame begun above; the early return comes before that call, so the two stay
    // paired.
    window->end_ui_frame();
}

}  // namespace ad_sim
