/*
 * Feeds the flying controller on the same object from four hold-buttons, each with a down method
 * that writes 1 and an up method that writes 0. A value stays until the next event for it, so
 * every press needs its release. No update() runs here.
 */
#include "controls/input_methed.h"

void input_methed::start() {
    droneMovementScript = get_component<platform::FlyerController>();
    // A missing controller is only logged; feed() then drops each value.
    if (!droneMovementScript)
        engine::log_error("input_methed on '" + object().path() +
                          "': no flying-robot controller on this object");
}

void input_methed::feed(float platform::FlyerController::*which, float value) {
    if (platform::FlyerController* d = droneMovementScript.get()) d->*which = value;
}

void input_methed::Pointer_down_upward() {
    feed(&platform::FlyerController::upward, 1);
}
void input_methed::Pointer_up_upward() {
    feed(&platform::FlyerController::upward, 0);
}
void input_methed::Pointer_down_downward() {
    feed(&platform::FlyerController::downward, 1);
}
void input_methed::Pointer_up_downward() {
    feed(&platform::FlyerController::downward, 0);
}
// Left and right slide the form here, where CustomInputs turns it with the methods of the same
// name. CustomInputs also writes leftward and rightward in its update(), which replaces these
// values if both drive one controller.
void input_methed::Pointer_down_left() {
    feed(&platform::FlyerController::leftward, 1);
}
void input_methed::Pointer_up_left() {
    feed(&platform::FlyerController::leftward, 0);
}
void input_methed::Pointer_down_right() {
    feed(&platform::FlyerController::rightward, 1);
}
void input_methed::Pointer_up_right() {
    feed(&platform::FlyerController::rightward, 0);
}

ENGINE_COMPONENT(input_methed, "input_methed") {
    t.field("droneMovementScript", &input_methed::droneMovementScript);
    t.method("Pointer_down_upward", &input_methed::Pointer_down_upward);
    t.method("Pointer_up_upward", &input_methed::Pointer_up_upward);
    t.method("Pointer_down_downward", &input_methed::Pointer_down_downward);
    t.method("Pointer_up_downward", &input_methed::Pointer_up_downward);
    t.method("Pointer_down_left", &input_methed::Pointer_down_left);
    t.method("Pointer_up_left", &input_methed::Pointer_up_left);
    t.method("Pointer_down_right", &input_methed::Pointer_down_right);
    t.method("Pointer_up_right", &input_methed::Pointer_up_right);
}
