/*
 * Entering the trigger with the "Zindle" tag makes that object the target and presses the weapon's
 * trigger, update then keeps the unit turned to it, and leaving undoes both.
 */
#include "combat/enemies/Drone_AI.h"

#include "combat/weapon/GunFire.h"
#include "engine/physics/collider.h"

void Drone_AI::on_trigger_enter(engine::Collider& other) {
    if (!other.object().compare_tag("Zindle")) return;
    Player = &other.object();
    engine::log_message(" I am here to fight You");
    isLooking = true;
    if (auto* weapon = get_component<GunFire>()) weapon->Pointer_Down();
}

void Drone_AI::on_trigger_exit(engine::Collider& other) {
    if (!other.object().compare_tag("Zindle")) return;
    // Player keeps its value after the exit; clearing this flag is what stops the turning.
    isLooking = false;
    if (auto* weapon = get_component<GunFire>()) weapon->Pointer_Up();
}

void Drone_AI::update() {
    if (isLooking && Player) transform().look_at(Player->transform().position(), {0, 0, 1});
}

ENGINE_COMPONENT(Drone_AI, "Drone_AI") {
    t.field("Player", &Drone_AI::Player)
        .doc("the flying form it faces; set when that form enters its trigger");
}
