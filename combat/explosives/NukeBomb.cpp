/*
 * Copies Blast at its own position and rotation when Fire1 goes down, and does nothing while Blast
 * is unset.
 */
#include "combat/explosives/NukeBomb.h"

#include "engine/input/input.h"

void NukeBomb::update() {
    if (!engine::Input::get_button_down("Fire1") || !Blast) return;
    engine().instantiate(*Blast, transform().position(), transform().rotation());
}

ENGINE_COMPONENT(NukeBomb, "NukeBomb") {
    t.field("Blast", &NukeBomb::Blast).doc("template of the blast set off where it stands");
}
