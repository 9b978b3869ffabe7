#include "platform/controllers/follow_camera.h"

#include <cmath>

namespace platform {

using engine::Vec3;

Vec3 FollowCamera::desired_position() const {
    const engine::Transform* t = target.get();
    if (!t) return transform().position();
    Vec3 back = -t->forward();
    back.y = 0;
    const float len = glm::length(back);
    // Looking straight up or down there is no "behind"; stay on the world's back side.
    back = len > 1e-4f ? back / len : Vec3{0, 0, -1};
    return t->position() + back * distance + Vec3{0, height, 0};
}

void FollowCamera::start() {
    // Begin in place rather than gliding in from wherever the scene put the camera.
    follow(1.0f);
}

void FollowCamera::late_update() {
    const float dt = engine::Time::delta();
    follow(smoothing > 0 ? 1.0f - std::exp(-smoothing * dt) : 1.0f);
}

void FollowCamera::follow(float blend) {
    const engine::Transform* t = target.get();
    if (!t) return;
    engine::Transform& self = transform();
    self.set_position(engine::lerp(self.position(), desired_position(), blend));
    self.look_at(t->position());
}

}  // namespace platform

// Described outside the namespace: a describe block specialises an engine template.
using namespace platform;

ENGINE_COMPONENT(platform::FollowCamera, "FollowCamera") {
    t.field("target", &FollowCamera::target).doc("transform it follows from behind");
    t.field("distance", &FollowCamera::distance)
        .doc("units behind the target, along its facing on the ground plane");
    t.field("height", &FollowCamera::height).doc("units above the target");
    t.field("smoothing", &FollowCamera::smoothing)
        .doc("how fast it closes on its place, per second; 0 keeps it exactly in place");
}
