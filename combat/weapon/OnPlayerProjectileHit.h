#pragma once
// The game's rule for a strike of the player's shots and missiles (and of a flying enemy's gun, which
// shares the weapon): an enemy loses the strike's damage, a traffic car blows up. Attached once to every
// copy the weapon launches, so each strike counts once.
#include <optional>

#include "engine/physics/physics.h"
#include "platform/projectile/projectile_effect.h"

void OnPlayerProjectileHit(platform::ProjectileEffect& sender,
                           const std::optional<engine::RaycastHit>& collision);

// Strikes of the player's weapons on enemies since the program started; the HUD's hit marker shows
// each new one.
long player_hits_on_enemies();
