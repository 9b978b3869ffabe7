#include "platform/controllers/joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/ui/ui_system.h"

namespace platform {

using engine::Input;
using engine::UIRect;
using engine::Vec2;

namespace {

Vec2 center(const UIRect::ScreenRect& r) {
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

float finite_or_zero(float v) {
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

}  // namespace

void Joystick::awake() {
    // Without a rect it could not be hit or measured.
    if (!get_component<UIRect>()) object().add_component<UIRect>();
    if (const UIRect* h = handle.get()) handle_rest_ = h->offset;
}

void Joystick::set_values(float h, float v) {
    value_ = {finite_or_zero(h), finite_or_zero(v)};
}

void Joystick::on_pointer_down() {
    if (!is_live()) return;
    if (!dragging_)
        if (const UIRect* h = handle.get()) handle_rest_ = h->offset;
    dragging_ = true;
    Vec2 at = Input::pointer_position();
    engine().module<engine::UiSystem>().drag_position(object(), at);
    follow_pointer(at);
}

void Joystick::on_pointer_up() {
    if (dragging_) release();
}

void Joystick::on_disable() {
    if (dragging_) release();
}

void Joystick::update() {
    if (!dragging_) return;
    // The up may never reach us (the element was hidden mid-drag); a lifted pointer ends the drag. The
    // stick follows its own finger, not one holding another button.
    Vec2 at;
    if (!engine().module<engine::UiSystem>().drag_position(object(), at)) {
        release();
        return;
    }
    follow_pointer(at);
}

void Joystick::release() {
    dragging_ = false;
    value_ = {0, 0};
    if (UIRect* h = handle.get()) h->offset = handle_rest_;
}

void Joystick::follow_pointer(const Vec2& pointer) {
    const UIRect* rect = get_component<UIRect>();
    if (!rect) return;
    const engine::UiScreen screen = engine().module<engine::UiSystem>().screen();
    const UIRect::ScreenRect r = rect->screen_rect(screen);

    // The rest point is where the handle sits when let go, not where the finger came down.
    Vec2 rest = center(r);
    if (UIRect* h = handle.get()) {
        const Vec2 moved = h->offset;
        h->offset = handle_rest_;
        rest = center(h->screen_rect(screen));
        h->offset = moved;
    }

    const float radius = std::max(handle_range, 0.0f) * std::min(r.w, r.h) * 0.5f;
    if (!(radius > 0)) {
        value_ = {0, 0};
        return;
    }
    Vec2 d = (pointer - rest) / radius;
    const float len = glm::length(d);
    if (!std::isfinite(len)) {
        value_ = {0, 0};
        return;
    }
    if (len > 1) d /= len;

    // Past the dead zone the values start again from 0, so the stick has no jump at its edge.
    const float dz = std::clamp(dead_zone, 0.0f, 0.99f);
    const float reach = std::min(len, 1.0f);
    value_ = reach <= dz ? Vec2{0, 0} : d / reach * ((reach - dz) / (1 - dz));

    if (UIRect* h = handle.get()) {
        // Pixels back to the canvas's units, which the offset is in.
        const float scale = rect->size.y > 0 ? r.h / rect->size.y : 1.0f;
        h->offset = handle_rest_ + d * (radius / (scale > 0 ? scale : 1.0f));
    }
}

}  // namespace platform

// Described outside the namespace: a describe block specialises an engine template.
using namespace platform;

ENGINE_COMPONENT(platform::Joystick, "Joystick") {
    t.field("handle", &Joystick::handle).doc("the knob's rect, moved with the drag (optional)");
    t.field("handle_range", &Joystick::handle_range)
        .doc("drag distance for full input, in halves of the stick's size (1: its edge)");
    t.field("dead_zone", &Joystick::dead_zone)
        .doc("part of the range from the centre that still reads 0, 0..1");
}
