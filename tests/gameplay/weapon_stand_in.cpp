/*
 * Registers the counting weapon as an engine component under its own name.
 */
#include "weapon_stand_in.h"

#include "engine/core/registry.h"

ENGINE_COMPONENT(WeaponStandIn, "WeaponStandIn") {}
