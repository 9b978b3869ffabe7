#include "combat/ambient/AntinaRotation.h"

void AntinaRotation::start() {
    // Measured on the first frame only, so the spin follows the frame rate afterwards.
    speed = speed * engine::Time::delta();
}

void AntinaRotation::update() {
    const engine::Vec3 e = transform().euler_angles();
    transform().set_euler_angles({e.x, e.y + speed, e.z});
}

ENGINE_COMPONENT(AntinaRotation, "AntinaRotation") {
    t.field("speed", &AntinaRotation::speed)
        .doc("spin about the vertical axis, degrees a second, fixed as a turn per frame at start");
}
