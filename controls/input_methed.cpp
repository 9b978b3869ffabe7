/*
 * Ties the button-only steering to the controller on its own object and registers the shared
 * hold-button methods for it.
 */
#include "controls/input_methed.h"

void input_methed::start() {
    find_controller("input_methed");
}

ENGINE_COMPONENT(input_methed, "input_methed") {
    t.field("droneMovementScript", &input_methed::droneMovementScript)
        .doc("flying controller its feeds drive; set at start to the one on this object");
    describe_hold_buttons(t);
}
