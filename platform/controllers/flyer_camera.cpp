/*
 * Keeps a camera on a flyer, either trailing behind it or riding at its position. A flag sends the
 * follow step to exactly one of the physics step and the late update, so the camera never blends
 * twice for one movement. The target is chosen separately in start and update, and placing does
 * nothing while there is none.
 */
#include "platform/controllers/flyer_camera.h"

#include <cmath>

#include "platform/controllers/flyer_controller.h"

namespace platform {

using engine::Vec3;

void FlyerCamera::start() {
    pick_target();
    place(1.0f);  // begin in place rather than gliding in
}

void FlyerCamera::update() {
    pick_target();
}

void FlyerCamera::fixed_update() {
    if (follow_in_fixed_step_) follow_step(engine::Time::delta());
}

void FlyerCamera::late_update() {
    if (!follow_in_fixed_step_) follow_step(engine::Time::delta());
}

// A live target is kept without searching; if no flyer is found, the old reference stays.
void FlyerCamera::pick_target() {
    const engine::Transform* t = target.get();
    if (t && t->object().active_in_hierarchy()) return;
    // Forms switch by activation; follow whichever flyer is out now.
    if (auto* flyer = engine().find_object_of_type<FlyerController>())
        target = engine::Ref<engine::Transform>(&flyer->transform());
}

void FlyerCamera::follow_step(float dt) {
    // The exponential makes the glide independent of the step length: at smoothing 6 a 1/60 s step
    // closes 9.5 % of the gap, and two of them close as much as one 1/30 s step.
    place(smoothing > 0 ? 1.0f - std::exp(-smoothing * dt) : 1.0f);
}

void FlyerCamera::place(float blend) {
    const engine::Transform* t = target.get();
    if (!t) return;
    engine::Transform& self = transform();
    // Only the rotation is smoothed here; the position is taken over directly so the view never
    // lags behind the flyer.
    if (first_person) {
        self.set_position(t->position());
        self.set_rotation(engine::slerp(self.rotation(), t->rotation(), blend));
        return;
    }
    Vec3 back = -t->forward();
    // Flattened so that a pitching flyer does not swing the camera up or down.
    back.y = 0;
    const float len = glm::length(back);
    // A target facing straight up or down has no level heading, and dividing by its near-zero
    // length must be avoided.
    back = len > 1e-4f ? back / len : Vec3{0, 0, -1};
    const Vec3 wanted = t->position() + back * distance + Vec3{0, height, 0};
    self.set_position(engine::lerp(self.position(), wanted, blend));
    // Aimed after the move, since the direction depends on the new position.
    self.look_at(t->position());
}

}  // namespace platform

// Described outside the namespace: a describe block specialises an engine template.
using namespace platform;

ENGINE_COMPONENT(platform::FlyerCamera, "FlyerCamera") {
    t.field("target", &FlyerCamera::target)
        .doc("flyer to follow; when empty or inactive, the first active flying robot");
    t.field("first_person", &FlyerCamera::first_person)
        .doc("sits at the flyer's position, turning with it, instead of behind it");
    t.field("distance", &FlyerCamera::distance).doc("units behind the target in third person");
    t.field("height", &FlyerCamera::height).doc("units above the target in third person");
    t.field("smoothing", &FlyerCamera::smoothing)
        .doc("how fast it closes on its place, per second; 0 keeps it exactly in place");
}
