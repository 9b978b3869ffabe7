/*
 * Turns a game event's cue into a one-shot on the AudioSource that shares the board's object.
 * play_at() and play() are the static ways in: they reach the board through GS and hand sound() a
 * position or null. sound() looks the clip up, checks the source and the sound settings, and only
 * then plays. awake() has to run first, since it is what sets GS.
 */
#include "gameplay/GameSounds.h"

#include "engine/core/registry.h"
#include "gameplay/GameManager_1.h"

engine::Ref<GameSounds> GameSounds::GS;

void GameSounds::awake() {
    // A board that wakes while GS is set leaves it alone, so cues keep going to the earlier one.
    if (!GS) GS = this;
}

std::shared_ptr<engine::AudioClip> GameSounds::clip_of(Cue cue) const {
    switch (cue) {
        case Cue::hit_player:
            return hit_player;
        case Cue::hit_enemy:
            return hit_enemy;
        case Cue::explosion_small:
            return explosion_small;
        case Cue::explosion_large:
            return explosion_large;
        case Cue::nuke:
            return nuke;
        case Cue::pickup:
            return pickup;
        case Cue::portal:
            return portal;
        case Cue::transform:
            return transform_sound;
        case Cue::level_complete:
            return level_complete;
        case Cue::level_failed:
            return level_failed;
        case Cue::coin:
            return coin;
    }
    // Reached only by a value outside the enum, such as one cast from an integer; sound() treats
    // the null like a cue with no clip assigned and stays silent.
    return nullptr;
}

// A null `where` means the cue has no place in the world and skips the is_player_sound check. The
// pointer is read only during the call, so play_at() can pass the address of its argument.
void GameSounds::sound(Cue cue, const engine::Vec3* where) {
    const auto clip = clip_of(cue);
    auto* source = get_component<engine::AudioSource>();
    if (!clip || !source || !source->is_live()) return;
    if (GameManager_1::Sound_value <= 0) return;
    if (where) {
        // World sounds fall silent with the other effects while the game is paused or over.
        if (!GameManager_1::is_player_sound) return;
        source->play_one_shot_at(clip, *where, volume);
    } else {
        source->play_one_shot(clip, volume);
    }
}

void GameSounds::play_at(Cue cue, const engine::Vec3& where) {
    if (GameSounds* board = GS.get()) board->sound(cue, &where);
}

void GameSounds::play(Cue cue) {
    if (GameSounds* board = GS.get()) board->sound(cue, nullptr);
}

ENGINE_COMPONENT(GameSounds, "GameSounds") {
    t.field("hit_player", &GameSounds::hit_player)
        .doc("clip played where an enemy shot strikes the player's robot");
    t.field("hit_enemy", &GameSounds::hit_enemy).doc("clip played where the player's shot strikes an enemy");
    t.field("explosion_small", &GameSounds::explosion_small)
        .doc("clip of a small blast; no game event plays it at present");
    t.field("explosion_large", &GameSounds::explosion_large)
        .doc("clip of a large blast (a traffic car going up)");
    t.field("nuke", &GameSounds::nuke).doc("clip of the nuclear blast");
    t.field("pickup", &GameSounds::pickup).doc("clip played when a pickup is taken");
    t.field("portal", &GameSounds::portal).doc("clip played where the robot goes through the portal");
    t.field("transform", &GameSounds::transform_sound).doc("clip played when the robot switches form");
    t.field("level_complete", &GameSounds::level_complete).doc("sting played when a level is won");
    t.field("level_failed", &GameSounds::level_failed).doc("sting played when a level is lost");
    t.field("coin", &GameSounds::coin).doc("clip played when a robot is bought in the store");
    t.field("volume", &GameSounds::volume).doc("volume of every cue, 0..1, before the effects level");
}
