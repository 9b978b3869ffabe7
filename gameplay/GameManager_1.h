#pragma once
// The audio holder: switches and flags shared by the gameplay and the menu across scene loads.
#include "engine/core/scene_object.h"

class GameManager_1 : public engine::Behaviour {
  public:
    // 1.0 on, 0.0 off; 0.0 until the holder has started.
    static inline float Music_value = 0.0f;
    static inline float Sound_value = 0.0f;
    // Sound-effect sources may play (off while paused or on an end panel).
    static inline bool is_player_sound = true;
    // A level was completed in this run: the menu opens on its level selection.
    static inline bool is_level = false;

    // Loads both switches from the saves, writing them as on when absent.
    void start() override;
};
