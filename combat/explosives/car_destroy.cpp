/*
 * Blows up a car on request: a sound, an optional explosion and a delayed removal.
 */
#include "combat/explosives/car_destroy.h"

#include "gameplay/GameSounds.h"

void car_destroy::destoy_car() {
    GameSounds::play_at(GameSounds::Cue::explosion_large, transform().position());
    // Identity rotation keeps the explosion upright however the car is tilted.
    if (destoy_particles) engine().instantiate(*destoy_particles, transform().position(), engine::kIdentity);
    engine().destroy(object(), 0.1f);
}

ENGINE_COMPONENT(car_destroy, "car_destroy") {
    t.field("destoy_particles", &car_destroy::destoy_particles)
        .doc("template of the explosion made when the car is shot");
    t.method("destoy_car", &car_destroy::destoy_car);
}
