/*
 * Registers the level quota record, tying each member to a string key and a short description.
 */
#include "gameplay/EnemiValues.h"

#include "engine/core/registry.h"

ENGINE_RECORD(EnemiValues, "EnemiValues") {
    // The keys are strings apart from the members, so renaming a member does not change its key;
    // data that uses a key depends on that spelling, odd or not.
    t.field("HealthKitToPic", &EnemiValues::HealthKitToPic)
        .doc("health kits placed at set-up (set-up runs twice)");
    t.field("total_machine_rebort", &EnemiValues::total_machine_rebort)
        .doc("machine robots to destroy (shown against the kills)");
    t.field("total_normal_rebort", &EnemiValues::total_normal_rebort).doc("normal robots to destroy");
    t.field("total_boss_rebort", &EnemiValues::total_boss_rebort).doc("boss robots to destroy");
    t.field("total_zindel", &EnemiValues::total_zindel).doc("enemy zindles to destroy");
    t.field("total_heli", &EnemiValues::total_heli).doc("helicopters to destroy");
    t.field("Total_Level_Enemy", &EnemiValues::Total_Level_Enemy)
        .doc("enemy deaths that complete the level; equal to the enemies placed");
    t.field("Portal", &EnemiValues::Portal).doc("not read");
}
