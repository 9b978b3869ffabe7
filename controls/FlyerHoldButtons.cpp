/*
 * Finds the flying controller on the component's own object, for the shared press and release
 * methods to write to.
 */
#include "controls/FlyerHoldButtons.h"

void FlyerHoldButtons::find_controller(const std::string& who) {
    droneMovementScript = get_component<platform::FlyerController>();
    if (!droneMovementScript)
        engine::log_error(who + " on '" + object().path() + "': no flying-robot controller on this object");
}
