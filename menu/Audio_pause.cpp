/*
 * Sets the volume of the audio source on its own object from the saved settings, once at the start
 * and again every frame, so a changed setting is heard without any notification.
 */
#include "menu/Audio_pause.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "gameplay/GameManager_1.h"

ENGINE_COMPONENT(Audio_pause, "Audio_pause") {
    t.field("is_music", &Audio_pause::is_music).doc("the source follows the saved music switch");
    t.field("is_sound", &Audio_pause::is_sound)
        .doc("the source follows the saved sound switch and falls silent while paused or after a level ends");
}

void Audio_pause::start() {
    audio_source = get_component<engine::AudioSource>();
    volume_step();
}

void Audio_pause::update() {
    volume_step();
}

void Audio_pause::volume_step() {
    // A source with neither mark keeps its own volume; without this test it would be set to 0.
    if (!audio_source || !(is_music || is_sound)) return;
    const engine::Prefs& saved = engine().prefs();
    float volume = 0;
    if (is_music) volume = saved.get_float("music_value");
    // Decided last, so a source marked as both follows the sound switch.
    if (is_sound) {
        // Silence needs both conditions: with Sound_value at 0 the saved volume is used even when
        // is_player_sound is false.
        const bool silenced = GameManager_1::Sound_value > 0 && !GameManager_1::is_player_sound;
        volume = silenced ? 0.0f : saved.get_float("sound_value");
    }
    audio_source->set_volume(volume);
}
