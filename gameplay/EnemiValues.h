#pragma once
// One level's enemy quota, filled in the scene; set-up copies it into the level counters.
#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"

struct EnemiValues {
    int32_t HealthKitToPic = 0;
    int32_t total_machine_rebort = 0;
    int32_t total_normal_rebort = 0;
    int32_t total_boss_rebort = 0;
    int32_t total_zindel = 0;
    int32_t total_heli = 0;
    // Only this number ends the level, not the sum of the kinds.
    int32_t Total_Level_Enemy = 0;
    engine::Ref<engine::SceneObject> Portal;
};
