#include "controls/input_methed.h"

void input_methed::start() {
    find_controller("input_methed");
}

ENGINE_COMPONENT(input_methed, "input_methed") {
    t.field("droneMovementScript", &input_methed::droneMovementScript);
    describe_hold_buttons(t);
}
