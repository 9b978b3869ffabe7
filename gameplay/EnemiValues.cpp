/*
 * Registers the quota record's fields under the keys that scene data uses, so changing one of
 * these strings breaks the match with existing scenes.
 */
#include "gameplay/EnemiValues.h"

#include "engine/core/registry.h"

ENGINE_RECORD(EnemiValues, "EnemiValues") {
    t.field("HealthKitToPic", &EnemiValues::HealthKitToPic);
    t.field("total_machine_rebort", &EnemiValues::total_machine_rebort);
    t.field("total_normal_rebort", &EnemiValues::total_normal_rebort);
    t.field("total_boss_rebort", &EnemiValues::total_boss_rebort);
    t.field("total_zindel", &EnemiValues::total_zindel);
    t.field("total_heli", &EnemiValues::total_heli);
    t.field("Total_Level_Enemy", &EnemiValues::Total_Level_Enemy);
    t.field("Portal", &EnemiValues::Portal);
}
