#pragma once
// The level counters. Enemies, pick-ups and the gameplay controller all read and write them
// directly, and they outlive scene loads; each level attempt resets the kills and reloads the quota.
#include <cstdint>

class GameManager {
  public:
    GameManager() = delete;

    static inline int32_t Total_Level_Enemy = 0;
    static inline int32_t EnemyDied = 0;
    // Kept for the scene data; the kits per level come from the level's quota record.
    static inline int32_t HealthKitToPic = 0;
    // Counts every pick-up since the program started; never reset.
    static inline int32_t healthKitPicked = 0;

    static inline int32_t total_machine_rebort = 0;
    static inline int32_t total_normal_rebort = 0;
    static inline int32_t total_boss_rebort = 0;
    static inline int32_t total_zindel = 0;
    static inline int32_t total_heli = 0;

    static inline int32_t killed_machine_rebort = 0;
    static inline int32_t killed_normal_rebort = 0;
    static inline int32_t killed_boss_rebort = 0;
    static inline int32_t killed_zindel = 0;
    static inline int32_t killed_heli = 0;
};
