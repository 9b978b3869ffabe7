/*
 * Applies a projectile's strike to what it hit, choosing by tag and then by component. Enemies
 * lose health and add to a running hit count, while cars are told to blow up.
 */
#include "combat/weapon/OnPlayerProjectileHit.h"

#include "combat/enemies/AI_Contoller.h"
#include "combat/explosives/car_destroy.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object_pool.h"
#include "engine/physics/collider.h"
#include "gameplay/GameSounds.h"

namespace {
// Counts up for the whole run and is not reset here, so readers should compare it with the value
// they last saw.
long g_enemy_hits = 0;
}  // namespace

long player_hits_on_enemies() {
    return g_enemy_hits;
}

void OnPlayerProjectileHit(platform::ProjectileEffect& sender,
                           const std::optional<engine::RaycastHit>& collision) {
    // An empty result means the projectile struck nothing, so there is no object to look at.
    if (!collision || !collision->collider) {
        engine::log_message("Projectile flew 'moveDistance'");
        return;
    }
    engine::SceneObject& struck = collision->collider->object();
    if (struck.compare_tag("Enemy"))
        if (auto* enemy = struck.get_component<AI_Contoller>()) {
            // Subtracts without a lower bound, so Health can go below zero.
            enemy->Health -= sender.damage;
            GameSounds::play_at(GameSounds::Cue::hit_enemy, collision->point);
            ++g_enemy_hits;
            // Sparks where it struck; a tree without the prefab just shows none.
            if (const auto spark = sender.engine().load_prefab("HitSpark"); spark && *spark)
                engine::ObjectPool::of(sender.engine())
                    .instantiate(**spark, collision->point, engine::kIdentity);
        }
    if (struck.compare_tag("car"))
        if (auto* car = struck.get_component<car_destroy>()) car->destoy_car();
}
