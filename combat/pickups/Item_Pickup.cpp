/*
 * Heals the player form that touches the kit, updates the health bar and the kit counter, and
 * removes the trigger object.
 */
#include "combat/pickups/Item_Pickup.h"

#include "combat/weapon/GunFire.h"
#include "engine/physics/collider.h"
#include "gameplay/GameManager.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/GameSounds.h"

void Item_Pickup::on_trigger_enter(engine::Collider& other) {
    if (taken_ || !other.object().compare_tag("Player")) return;
    taken_ = true;
    if (auto* gun = other.object().get_component<GunFire>()) {
        gun->health = 100;
        // Set here so the bar shows full without waiting for the weapon's next update.
        if (gun->Health_Bar) gun->Health_Bar->fill_amount = 1;
    }
    GameSounds::play_at(GameSounds::Cue::pickup, transform().position());
    GameManager::healthKitPicked += 1;
    if (GamePlayManager* gm = GamePlayManager::GM.get()) gm->Update_HealthKit_Counter();
    // destroy() below is given only this object, so the parent's third child is hidden separately.
    if (engine::Transform* kit = transform().parent())
        if (engine::Transform* look = kit->child(2)) look->object().set_active(false);
    engine().destroy(object());
}

ENGINE_COMPONENT(Item_Pickup, "Item_Pickup") {
    t.needs_tag("Player", "a kit is picked up only by an object tagged \"Player\"");
}
