// Window pointer input on shown ads. A full-screen ad ends only by its own corner button (Close, or
// Skip during a rewarded video's countdown): a touch meant for the game underneath never closes it.
// A banner's or native ad's strip reaches its click event.
#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui_system.h"
#include "platform/sdk/common/ad_sim.h"

namespace ad_sim {

ScreenRect AdSim::corner_button() const {
    engine::UiScreen ui(screen_size());
    if (auto* u = engine_.find_module<engine::UiSystem>()) ui = u->screen();
    const engine::ScreenRect safe = ui.safe_rect();
    const double css = ui.pixel_ratio;
    const double w = 132 * css, h = 64 * css, margin = 16 * css;
    // The overlay counts from the top; the safe rect from the bottom.
    const double top = ui.size.y - (safe.y + safe.h);
    return {safe.x + safe.w - w - margin, top + margin, w, h};
}

uint64_t AdSim::ad_at(double x, double y) const {
    // A full-screen ad covers everything; the latest one is on top.
    for (size_t i = shown_.size(); i-- > 0;)
        if (shown_[i].ad.full_screen() && !shown_[i].request.life.expired()) return shown_[i].ad.id;
    for (size_t i = shown_.size(); i-- > 0;) {
        const ShownAd& a = shown_[i].ad;
        if (a.format == Format::banner && !shown_[i].request.life.expired() && a.rect.contains(x, y))
            return a.id;
    }
    return 0;
}

void AdSim::handle_pointer() {
    // Every pointer on its own: a finger that pressed the game's FIRE before the ad showed never
    // closes it, and another finger still can.
    const engine::InputState& in = engine_.module<engine::InputSystem>().state();
    for (const engine::InputState::Pointer& p : in.pointers()) {
        if (p.down && p.up && p.held) {
            // Both edges in one frame and held again: a release, then a new press.
            engine::InputState::Pointer up = p, down = p;
            up.down = up.held = false;
            down.up = false;
            handle_pointer(up);
            handle_pointer(down);
        } else if (p.down || p.up) {
            handle_pointer(p);
        }
    }
    for (auto it = pressed_.begin(); it != pressed_.end();) {
        const int id = it->first;
        const bool listed = std::any_of(in.pointers().begin(), in.pointers().end(),
                                        [id](const auto& p) { return p.id == id; });
        it = listed ? std::next(it) : pressed_.erase(it);
    }
}

void AdSim::handle_pointer(const engine::InputState::Pointer& pointer) {
    const double x = pointer.position.x, y = screen_size().y - pointer.position.y;
    const uint64_t hit = ad_at(x, y);
    auto find = [this](uint64_t id) -> Shown* {
        for (auto& s : shown_)
            if (s.ad.id == id) return &s;
        return nullptr;
    };
    const bool on_corner = corner_button().contains(x, y);
    if (pointer.down) {
        const Shown* s = find(hit);
        pressed_[pointer.id] = {hit, s && s->ad.full_screen() && on_corner};
    }
    if (!pointer.up) return;
    // A click is a press and a release on the same ad; on a full-screen one, both on its button.
    auto at = pressed_.find(pointer.id);
    if (at == pressed_.end()) return;
    const Press press = at->second;
    pressed_.erase(at);
    const bool corner = press.corner && on_corner;
    if (!hit || hit != press.ad) return;
    Shown* s = find(hit);
    if (!s) return;
    const auto index = static_cast<size_t>(s - shown_.data());
    switch (s->ad.format) {
        case Format::interstitial:
            if (corner) finish(index, Outcome::closed, {});
            break;
        case Format::rewarded:
            if (!corner) break;
            if (now() - s->ad.opened_at >= settings_.rewarded_countdown)
                finish(index, Outcome::watched, {});
            else
                finish(index, Outcome::skipped, {});
            break;
        case Format::banner:
        case Format::native:
            click(s->ad);
            break;
    }
}

}  // namespace ad_sim
