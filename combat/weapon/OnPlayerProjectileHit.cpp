#include "combat/weapon/OnPlayerProjectileHit.h"

#include "combat/enemies/AI_Contoller.h"
#include "combat/explosives/car_destroy.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "gameplay/GameSounds.h"

void OnPlayerProjectileHit(platform::ProjectileEffect& sender,
                           const std::optional<engine::RaycastHit>& collision) {
    if (!collision || !collision->collider) {
        engine::log_message("Projectile flew 'moveDistance'");
        return;
    }
    engine::SceneObject& struck = collision->collider->object();
    if (struck.compare_tag("Enemy"))
        if (auto* enemy = struck.get_component<AI_Contoller>()) {
            enemy->Health -= sender.damage;
            GameSounds::play_at(GameSounds::Cue::hit_enemy, collision->point);
        }
    if (struck.compare_tag("car"))
        if (auto* car = struck.get_component<car_destroy>()) car->destoy_car();
}
