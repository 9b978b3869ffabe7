/*
 * Swaps a button's picture between two sprites to match a switch. The first picture comes from the
 * game manager's stored values at start; later ones come from calls that carry the new state, as
 * nothing here polls those values.
 */
#include "menu/spirite_change.h"

#include "engine/core/registry.h"
#include "gameplay/GameManager_1.h"

ENGINE_COMPONENT(spirite_change, "spirite_change") {
    t.field("source_image", &spirite_change::source_image).doc("the button's image whose sprite it swaps");
    t.field("image1", &spirite_change::image1).doc("sprite shown while the switch is on");
    t.field("image2", &spirite_change::image2).doc("sprite shown while the switch is off");
    t.field("is_sound", &spirite_change::is_sound).doc("shows the sound switch");
    t.field("is_music", &spirite_change::is_music).doc("shows the music switch");
    t.method("sound_sprite_change", &spirite_change::sound_sprite_change);
    t.method("music_sprite_change", &spirite_change::music_sprite_change);
}

void spirite_change::start() {
    // With both flags set the music switch decides, as it is applied last.
    if (is_sound) show(GameManager_1::Sound_value > 0);
    if (is_music) show(GameManager_1::Music_value > 0);
}

// Ignored unless this button shows the sound switch, so a call meant for the other kind leaves its
// picture alone. Any n but 1 means off.
void spirite_change::sound_sprite_change(int n) {
    if (is_sound) show(n == 1);
}

void spirite_change::music_sprite_change(int n) {
    if (is_music) show(n == 1);
}

void spirite_change::show(bool on) {
    if (source_image) source_image->sprite = on ? image1 : image2;
}
