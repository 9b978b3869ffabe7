/*
 * Passes every object that enters to the shatter service, with no check of its tag.
 */
#include "combat/explosives/ShockWave.h"

#include "engine/physics/collider.h"
#include "platform/shatter/shatter_service.h"

void ShockWave::on_trigger_enter(engine::Collider& other) {
    engine().module<platform::ShatterService>().shatter(other.object());
}

ENGINE_COMPONENT(ShockWave, "ShockWave") {}
