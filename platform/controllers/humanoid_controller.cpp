#include "platform/controllers/humanoid_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "platform/controllers/touch_buttons.h"

namespace platform {

using engine::Input;
using engine::Vec3;

namespace {

// Axes may come from scripts or drivers with any value; keep them in range and drop NaN.
float axis(const char* name) {
    const float v = Input::get_axis(name);
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

// A body that physics moves; a kinematic one is moved like a plain transform.
engine::Rigidbody* dynamic_body(const engine::Component& c) {
    auto* rb = c.get_component<engine::Rigidbody>();
    return rb && rb->is_live() && !rb->is_kinematic ? rb : nullptr;
}

}  // namespace

bool HumanoidController::ground_below() const {
    auto* physics = engine().find_module<engine::PhysicsWorld>();
    if (!physics) return false;
    constexpr float kLift = 0.1f;  // start above the feet so ground it stands on is not missed
    const Vec3 from = transform().position() + Vec3{0, kLift, 0};
    return physics
        ->raycast(from, {0, -1, 0}, kLift + std::max(ground_reach, 0.0f), 0xffffffffu, false, &object())
        .has_value();
}

void HumanoidController::on_disable() {
    hide_touch_button(engine(), "jump");
}

void HumanoidController::on_gui(engine::Gui& gui) {
    if (jump_speed > 0 && touch_jump) draw_touch_button(engine(), gui, "JUMP", TouchSlot::lower);
}

void HumanoidController::update() {
    const float dt = engine::Time::delta();
    if (jump_speed > 0 && touch_jump)
        show_touch_button(engine(), "jump", TouchSlot::lower);
    else
        hide_touch_button(engine(), "jump");
    engine::Transform& t = transform();

    // Mouse look turns by the pixels moved, not by time.
    const float look = engine::Input::get_axis("Mouse X");
    t.rotate({0, axis("Horizontal") * turn_speed * dt + (std::isfinite(look) ? look * mouse_turn : 0.0f), 0},
             true);

    // Walk on the ground plane even when the body is tilted.
    Vec3 facing = t.forward();
    facing.y = 0;
    const float len = glm::length(facing);
    facing = len > 1e-4f ? facing / len : Vec3{0, 0, 0};
    forward_speed_ = axis("Vertical") * walk_speed;
    const bool jump = jump_speed > 0 && Input::get_action_down("Jump");

    if (engine::Rigidbody* rb = dynamic_body(*this)) {
        // A walker stays upright: friction at its feet must not tip it over.
        t.set_rotation(engine::euler(0, t.euler_angles().y, 0));
        rb->angular_velocity = {0, 0, 0};
        grounded_ = ground_below();
        Vec3 v = facing * forward_speed_;
        v.y = jump && grounded_ ? jump_speed : rb->velocity.y;
        rb->velocity = v;
        return;
    }

    if (grounded_ && jump) {
        grounded_ = false;
        vertical_speed_ = jump_speed;
        ground_height_ = t.position().y;
    }
    Vec3 p = t.position() + facing * forward_speed_ * dt;
    if (!grounded_) {
        p.y += vertical_speed_ * dt;
        vertical_speed_ -= std::max(gravity, 0.0f) * dt;
        if (p.y <= ground_height_ && vertical_speed_ <= 0) {
            p.y = ground_height_;
            grounded_ = true;
            vertical_speed_ = 0;
        }
    }
    t.set_position(p);
}

}  // namespace platform

// Described outside the namespace: a describe block specialises an engine template.
using namespace platform;

ENGINE_COMPONENT(platform::HumanoidController, "HumanoidController") {
    t.field("walk_speed", &HumanoidController::walk_speed)
        .doc("walking speed at full forward input, units a second");
    t.field("turn_speed", &HumanoidController::turn_speed)
        .doc("turn rate at full sideways input, degrees a second");
    t.field("jump_speed", &HumanoidController::jump_speed)
        .doc("take-off speed of a jump, units a second; 0 turns jumping off");
    t.field("gravity", &HumanoidController::gravity)
        .doc(
            "fall acceleration without a rigid body, units a second squared; with one, physics' gravity "
            "pulls it");
    t.field("ground_reach", &HumanoidController::ground_reach)
        .doc("how far below its feet ground still counts as under it, units");
    t.field("mouse_turn", &HumanoidController::mouse_turn)
        .doc("degrees of turn per pixel of mouse movement (mouse look)");
}
