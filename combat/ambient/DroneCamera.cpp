/*
 * Registers the camera with its base's fields and adds none.
 */
#include "combat/ambient/DroneCamera.h"

ENGINE_COMPONENT(DroneCamera, "DroneCamera") {
    t.base<platform::FlyerCamera>();
}
