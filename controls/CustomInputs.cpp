#include "controls/CustomInputs.h"

void CustomInputs::start() {
    droneMovementScript = get_component<platform::FlyerController>();
    const std::string where = "CustomInputs on '" + object().path() + "'";
    if (!droneMovementScript) engine::log_error(where + ": no flying-robot controller on this object");
    if (!joystick1) engine::log_error(where + ": no joystick");
}

void CustomInputs::update() {
    platform::FlyerController* d = droneMovementScript.get();
    const platform::Joystick* j = joystick1.get();
    if (!d || !j) return;
    // Written every frame, so the stick at rest holds these four at 0 whatever else wrote them.
    const float v = j->vertical(), h = j->horizontal();
    d->forward = v;
    d->backward = -v;
    d->leftward = -h;
    d->rightward = h;
}

void CustomInputs::feed(float platform::FlyerController::*which, float value) {
    if (platform::FlyerController* d = droneMovementScript.get()) d->*which = value;
}

void CustomInputs::Pointer_down_upward() {
    feed(&platform::FlyerController::upward, 1);
}
void CustomInputs::Pointer_up_upward() {
    feed(&platform::FlyerController::upward, 0);
}
void CustomInputs::Pointer_down_downward() {
    feed(&platform::FlyerController::downward, 1);
}
void CustomInputs::Pointer_up_downward() {
    feed(&platform::FlyerController::downward, 0);
}
void CustomInputs::Pointer_down_left() {
    feed(&platform::FlyerController::rotate_left, 1);
}
void CustomInputs::Pointer_up_left() {
    feed(&platform::FlyerController::rotate_left, 0);
}
void CustomInputs::Pointer_down_right() {
    feed(&platform::FlyerController::rotate_right, 1);
}
void CustomInputs::Pointer_up_right() {
    feed(&platform::FlyerController::rotate_right, 0);
}

ENGINE_COMPONENT(CustomInputs, "CustomInputs") {
    t.field("joystick1", &CustomInputs::joystick1);
    t.field("droneMovementScript", &CustomInputs::droneMovementScript);
    t.method("Pointer_down_upward", &CustomInputs::Pointer_down_upward);
    t.method("Pointer_up_upward", &CustomInputs::Pointer_up_upward);
    t.method("Pointer_down_downward", &CustomInputs::Pointer_down_downward);
    t.method("Pointer_up_downward", &CustomInputs::Pointer_up_downward);
    t.method("Pointer_down_left", &CustomInputs::Pointer_down_left);
    t.method("Pointer_up_left", &CustomInputs::Pointer_up_left);
    t.method("Pointer_down_right", &CustomInputs::Pointer_down_right);
    t.method("Pointer_up_right", &CustomInputs::Pointer_up_right);
}
