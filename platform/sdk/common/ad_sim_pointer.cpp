// Window pointer input on shown ads: a click closes an interstitial, earns or skips a rewarded video
// once its countdown allows, and reaches a banner's or native ad's click event.
#include <algorithm>
#include <utility>

#include "engine/input/input.h"
#include "platform/sdk/common/ad_sim.h"

namespace ad_sim {

ScreenRect AdSim::skip_button(const ScreenRect& screen) {
    const double w = std::max(120.0, screen.width * 0.1), h = std::max(48.0, screen.height * 0.07);
    return {screen.x + screen.width - w - 24, screen.y + 24, w, h};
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
    const bool down = engine::Input::pointer_down(), up = engine::Input::pointer_up();
    if (!down && !up) return;
    const engine::Vec2 p = engine::Input::pointer_position();
    const double x = p.x, y = screen_size().y - p.y;
    const uint64_t hit = ad_at(x, y);
    auto find = [this](uint64_t id) -> Shown* {
        for (auto& s : shown_)
            if (s.ad.id == id) return &s;
        return nullptr;
    };
    if (down) {
        pressed_ = hit;
        const Shown* s = find(hit);
        pressed_skip_ = s && s->ad.format == Format::rewarded && skip_button(s->ad.rect).contains(x, y);
    }
    if (!up) return;
    // A click is a press and a release on the same ad.
    const uint64_t pressed = std::exchange(pressed_, 0);
    if (!hit || hit != pressed) return;
    Shown* s = find(hit);
    if (!s) return;
    const bool on_skip = skip_button(s->ad.rect).contains(x, y);
    const auto index = static_cast<size_t>(s - shown_.data());
    switch (s->ad.format) {
        case Format::interstitial:
            finish(index, Outcome::closed, {});
            break;
        case Format::rewarded:
            if (pressed_skip_ && on_skip)
                finish(index, Outcome::skipped, {});
            else if (now() - s->ad.opened_at >= settings_.rewarded_countdown)
                finish(index, Outcome::watched, {});
            break;
        case Format::banner:
        case Format::native:
            click(s->ad);
            break;
    }
}

}  // namespace ad_sim
