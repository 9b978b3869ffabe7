#include "app/bot/touch_hand.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "controls/KeyBinding.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"

namespace robot_game {

using engine::Engine;
using engine::InputState;
using engine::Vec2;

namespace {

// A turning drag moves this share of the screen's height a second.
constexpr float kLookPerSecond = 0.25f;

InputState& touch_input(Engine& e) {
    return e.module<engine::InputSystem>().state();
}

Vec2 screen_of(Engine& e) {
    return e.module<engine::UiSystem>().screen_size;
}

InputState::TouchRole role_at(Engine& e, const Vec2& p) {
    const InputState& in = touch_input(e);
    return in.touch_role ? in.touch_role(p) : InputState::TouchRole::ui;
}

// The first of these spots (shares of the screen) where a finger landing would take `role`.
std::optional<Vec2> free_spot(Engine& e, InputState::TouchRole role, std::initializer_list<Vec2> shares) {
    const Vec2 s = screen_of(e);
    for (const Vec2& share : shares) {
        const Vec2 p{share.x * s.x, share.y * s.y};
        if (role_at(e, p) == role) return p;
    }
    return std::nullopt;
}

// The middle of the on-screen button that carries `action`'s key, while it is on screen and a finger
// there would reach it.
std::optional<Vec2> button_at(Engine& e, const std::string& action) {
    const auto& ui = e.module<engine::UiSystem>();
    for (KeyBinding* k : e.find_objects_of_type<KeyBinding>()) {
        if (k->action != action || !k->object().active_in_hierarchy()) continue;
        const auto* rect = k->get_component<engine::UIRect>();
        if (!rect) continue;
        const auto r = rect->screen_rect(ui.screen_size);
        const Vec2 middle{r.x + r.w / 2, r.y + r.h / 2};
        if (ui.receiver(middle) == &k->object()) return middle;
    }
    return std::nullopt;
}

double frame_seconds(const Engine& e) {
    return e.clock().unscaled_delta > 0 ? e.clock().unscaled_delta : e.config().frame_time;
}

}  // namespace

void TouchHand::hold_zone(const std::string& zone, bool down) {
    zones_wanted_[zone] = down;
}

void TouchHand::hold_button(const std::string& action, bool down) {
    const auto it = std::find(buttons_held_.begin(), buttons_held_.end(), action);
    if (down && it == buttons_held_.end()) buttons_held_.push_back(action);
    if (!down && it != buttons_held_.end()) buttons_held_.erase(it);
}

void TouchHand::tap_button(const std::string& action) {
    if (std::find(taps_.begin(), taps_.end(), action) != taps_.end()) return;
    if (button_is_tap_ && button_.id >= 0 && button_action_ == action) return;
    taps_.push_back(action);
}

void TouchHand::put(Engine& engine, Finger& f, const Vec2& at) {
    if (f.id < 0) f.id = next_id_++;
    f.at = at;
    touch_input(engine).touch(f.id, at, true);
}

void TouchHand::lift(Engine& engine, Finger& f) {
    if (f.id < 0) return;
    touch_input(engine).touch(f.id, f.at, false);
    f.id = -1;
}

void TouchHand::apply(Engine& engine) {
    const double dt = frame_seconds(engine);
    move_stick(engine);
    if (stick_.id >= 0) tally_.stick += dt;
    move_look(engine, dt);
    move_zones(engine, dt);
    move_button(engine, dt);
}

// The thumb lands once and stays down, pushed from where it landed as far as the intent wants.
void TouchHand::move_stick(Engine& engine) {
    if (stick_.id < 0) {
        if (forward_ == 0 && sideways_ == 0) return;
        const auto spot =
            free_spot(engine, InputState::TouchRole::stick, {{0.2f, 0.3f}, {0.2f, 0.45f}, {0.3f, 0.3f}});
        if (!spot) return;
        stick_centre_ = *spot;
        put(engine, stick_, stick_centre_);
    }
    const float radius = touch_input(engine).touch_stick_radius;
    const Vec2 want = stick_centre_ + Vec2{sideways_, forward_} * radius;
    if (want != stick_.at) put(engine, stick_, want);
}

// Turning drags a finger sideways on the right half; near the screen's edge it lifts and lands again.
void TouchHand::move_look(Engine& engine, double dt) {
    if (turn_ == 0) {
        lift(engine, look_);
        return;
    }
    const Vec2 s = screen_of(engine);
    if (look_.id < 0) {
        const auto spot =
            free_spot(engine, InputState::TouchRole::look, {{0.65f, 0.6f}, {0.6f, 0.5f}, {0.7f, 0.7f}});
        if (spot) put(engine, look_, *spot);
        return;
    }
    tally_.look += dt;
    const Vec2 next = look_.at + Vec2{static_cast<float>(turn_ * kLookPerSecond * s.y * dt), 0.0f};
    if (next.x < s.x * 0.05f || next.x > s.x * 0.95f)
        lift(engine, look_);
    else
        put(engine, look_, next);
}

void TouchHand::move_zones(Engine& engine, double dt) {
    for (const auto& [zone, wanted] : zones_wanted_) {
        Finger& f = zone_fingers_[zone];
        const InputState::Zone* area = touch_input(engine).touch_zone(zone);
        if (!wanted || !area) {
            lift(engine, f);
            continue;
        }
        if (f.id < 0) put(engine, f, {area->x + area->w / 2, area->y + area->h / 2});
        (zone == "climb" ? tally_.climb : tally_.sink) += dt;
    }
}

// The UI has one pointer, so its buttons get one finger at a time: a tap lasts a frame, and a held
// button lets go for a frame while a tap is waiting.
void TouchHand::move_button(Engine& engine, double dt) {
    if (button_.id >= 0 && button_is_tap_) {
        lift(engine, button_);
        return;
    }
    if (!taps_.empty()) {
        if (button_.id >= 0) {
            lift(engine, button_);
            return;
        }
        while (!taps_.empty()) {
            const std::string action = taps_.front();
            taps_.erase(taps_.begin());
            if (const auto at = button_at(engine, action)) {
                put(engine, button_, *at);
                button_action_ = action;
                button_is_tap_ = true;
                ++tally_.taps;
                return;
            }
        }
    }
    std::optional<Vec2> at;
    std::string want;
    for (const std::string& action : buttons_held_)
        if ((at = button_at(engine, action))) {
            want = action;
            break;
        }
    if (button_.id >= 0 && button_action_ != want) {
        lift(engine, button_);
        return;
    }
    if (button_.id < 0 && at) {
        put(engine, button_, *at);
        button_action_ = want;
        button_is_tap_ = false;
    }
    if (button_.id >= 0 && button_action_ == "Fire") tally_.fire += dt;
}

void TouchHand::release(Engine& engine) {
    for (Finger* f : {&stick_, &look_, &button_}) lift(engine, *f);
    for (auto& [zone, f] : zone_fingers_) lift(engine, f);
    buttons_held_.clear();
    taps_.clear();
    zones_wanted_.clear();
    forward_ = sideways_ = 0;
    turn_ = 0;
}

}  // namespace robot_game
