/*
 * Registers EnemyStandIn under its own name, binding no fields.
 */
#include "enemy_stand_in.h"

#include "engine/core/registry.h"

ENGINE_COMPONENT(EnemyStandIn, "EnemyStandIn") {}
