#include "platform/controllers/flyer_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "platform/controllers/touch_buttons.h"

namespace platform {

using engine::Input;
using engine::Vec3;

namespace {

// Feeds come from scene data and other components; keep NaN and out-of-range values harmless.
float combine(float plus, float minus) {
    const float v = plus - minus;
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

float key(const char* name) {
    return Input::get_key(name) ? 1.0f : 0.0f;
}

// A body that physics moves; a kinematic one is moved like a plain transform.
engine::Rigidbody* dynamic_body(const engine::Component& c) {
    auto* rb = c.get_component<engine::Rigidbody>();
    return rb && rb->is_live() && !rb->is_kinematic ? rb : nullptr;
}

}  // namespace

FlyerController::Command FlyerController::read_input() const {
    Command c;
    if (use_custom_input) {
        c.forward = combine(forward, backward);
        c.strafe = combine(rightward, leftward);
        c.climb = combine(upward, downward);
        c.turn = combine(rotate_right, rotate_left);
    } else {
        c.forward = combine(Input::get_axis("Vertical") + key("w"), key("s"));
        c.strafe = combine(Input::get_axis("Horizontal") + key("d"), key("a"));
        c.climb = combine(Input::get_action("Climb") ? 1.0f : 0.0f, Input::get_action("Sink") ? 1.0f : 0.0f);
        c.turn = combine(key("e"), key("q"));
    }
    return c;
}

// Climb and sink by touch while the player steers it; scene-driven flyers have their own feeds.
void FlyerController::update() {
    if (use_custom_input) {
        look_degrees_ = 0;
        on_disable();
        return;
    }
    const float look = Input::get_axis("Mouse X");
    if (std::isfinite(look)) look_degrees_ += look * mouse_turn;
    show_touch_button(engine(), "climb", TouchSlot::upper);
    show_touch_button(engine(), "sink", TouchSlot::lower);
}

void FlyerController::on_disable() {
    hide_touch_button(engine(), "climb");
    hide_touch_button(engine(), "sink");
}

void FlyerController::on_gui(engine::Gui& gui) {
    if (use_custom_input) return;
    draw_touch_button(engine(), gui, "UP", TouchSlot::upper);
    draw_touch_button(engine(), gui, "DOWN", TouchSlot::lower);
}

void FlyerController::fixed_update() {
    const float dt = engine::Time::delta();
    command_ = read_input();
    engine::Transform& t = transform();

    t.rotate({0, command_.turn * turn_speed * dt + std::exchange(look_degrees_, 0.0f), 0}, true);

    // Fly level along the heading even while the body is banked or pitched.
    Vec3 ahead = t.forward();
    ahead.y = 0;
    const float len = glm::length(ahead);
    ahead = len > 1e-4f ? ahead / len : Vec3{0, 0, 0};
    const Vec3 right{ahead.z, 0, -ahead.x};

    Vec3 velocity = (ahead * command_.forward + right * command_.strafe) * move_speed;
    velocity.y = command_.climb * climb_speed;
    const float low = std::min(min_height, max_height), high = std::max(min_height, max_height);

    // With a dynamic body physics moves it, so it stops at walls; the height limits hold its climb.
    if (engine::Rigidbody* rb = dynamic_body(*this)) {
        const float y = t.position().y;
        if (limit_height && ((y >= high && velocity.y > 0) || (y <= low && velocity.y < 0))) velocity.y = 0;
        rb->velocity = velocity;
        // Bumping a wall must not set it spinning; it turns only as it is steered.
        rb->angular_velocity = {0, 0, 0};
        return;
    }
    Vec3 p = t.position() + velocity * dt;
    if (limit_height) p.y = std::clamp(p.y, low, high);
    t.set_position(p);
}

}  // namespace platform

// Described outside the namespace: a describe block specialises an engine template.
using namespace platform;

ENGINE_COMPONENT(platform::FlyerController, "FlyerController") {
    t.field("use_custom_input", &FlyerController::use_custom_input)
        .doc("driven by the eight feeds below (on-screen controls) instead of the keys and axes");
    t.field("forward", &FlyerController::forward).doc("custom feed forward, 0 none to 1 full");
    t.field("backward", &FlyerController::backward).doc("custom feed backward, 0 none to 1 full");
    t.field("leftward", &FlyerController::leftward).doc("custom feed sideways left, 0 none to 1 full");
    t.field("rightward", &FlyerController::rightward).doc("custom feed sideways right, 0 none to 1 full");
    t.field("upward", &FlyerController::upward).doc("custom feed climbing, 0 none to 1 full");
    t.field("downward", &FlyerController::downward).doc("custom feed descending, 0 none to 1 full");
    t.field("rotate_left", &FlyerController::rotate_left).doc("custom feed turning left, 0 none to 1 full");
    t.field("rotate_right", &FlyerController::rotate_right)
        .doc("custom feed turning right, 0 none to 1 full");
    t.field("move_speed", &FlyerController::move_speed)
        .doc("flying speed forward and sideways, units a second");
    t.field("climb_speed", &FlyerController::climb_speed).doc("speed up and down, units a second");
    t.field("turn_speed", &FlyerController::turn_speed).doc("turn rate, degrees a second");
    t.field("limit_height", &FlyerController::limit_height)
        .doc("keeps its height between min_height and max_height");
    t.field("min_height", &FlyerController::min_height)
        .doc("lowest height it may fly at when limited, units");
    t.field("max_height", &FlyerController::max_height)
        .doc("highest height it may fly at when limited, units");
    t.field("mouse_turn", &FlyerController::mouse_turn)
        .doc("degrees of turn per pixel of mouse movement (mouse look, keyboard mode only)");
}
