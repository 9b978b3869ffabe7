/*
 * Writes one fixed log line per handler and changes no state; the registration at the end exposes
 * the handlers by name.
 */
#include "controls/runFast.h"

void runFast::Pointer_Down() {
    engine::log_message("pointer downo off");
}

void runFast::Pointer_Up() {
    engine::log_message("pointer up on");
}

void runFast::pressed() {
    engine::log_message("pointer up on");
}

ENGINE_COMPONENT(runFast, "runFast") {
    t.method("Pointer_Down", &runFast::Pointer_Down);
    t.method("Pointer_Up", &runFast::Pointer_Up);
    t.method("pressed", &runFast::pressed);
}
