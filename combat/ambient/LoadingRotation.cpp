/*
 * Turns its object five degrees about z per update, so the spin speed follows the frame rate.
 */
#include "combat/ambient/LoadingRotation.h"

void LoadingRotation::update() {
    transform().rotate({0, 0, flag ? -5.0f : 5.0f});
}

ENGINE_COMPONENT(LoadingRotation, "LoadingRotation") {
    t.field("flag", &LoadingRotation::flag)
        .doc("true turns clockwise (-5 degrees a frame), false the other way");
}
