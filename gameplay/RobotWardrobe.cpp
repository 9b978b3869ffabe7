/*
 * Turns a robot number into one visible design per holder and passes that robot's traits to the
 * weapon above the holder. The number comes from the field or the saved selection when the object
 * wakes, and from the selection again each frame while following is on. Both paths end in wear,
 * which records the number in worn_, so a frame with an unchanged selection leaves the scene
 * alone.
 */
#include "gameplay/RobotWardrobe.h"

#include <algorithm>
#include <string>

#include "combat/weapon/GunFire.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "gameplay/RobotSelection.h"

void RobotWardrobe::awake() {
    if (robot >= 0) {
        wear(robot);
        return;
    }
    const engine::Result<int> played = robots::played(engine().prefs());
    wear(played.value_or(0));
    if (!played) engine::log_warning("RobotWardrobe on '" + object().path() + "': " + played.message());
}

void RobotWardrobe::update() {
    if (follow_selection && robot < 0) {
        // A bad selection falls back to 0 without a log line here, since this runs every frame and
        // would repeat the warning each time.
        const int n = robots::played(engine().prefs()).value_or(0);
        if (n != worn_) wear(n);
    }
}

void RobotWardrobe::wear(int n) {
    // Numbers outside 0 to 4 wear design 0, so 7 and -1 both end as 0 and worn_ records the design
    // really shown.
    if (n < 0 || n >= robots::kCount) n = 0;
    worn_ = n;
    for (const auto& h : holders) {
        engine::SceneObject* holder = h.get();
        if (!holder) continue;
        // Children past the designs (the form's flash) are not the wardrobe's.
        const size_t count = std::min<size_t>(holder->transform().child_count(), robots::kCount);
        for (size_t i = 0; i < count; ++i)
            holder->transform().child(i)->object().set_active(static_cast<int>(i) == n);
        // The form wearing the design fights as that robot does.
        if (auto* weapon = holder->get_component_in_parent<GunFire>()) {
            // The traits are assigned, not multiplied in, so another design replaces the last
            // robot's traits instead of stacking on them.
            const robots::Traits traits = robots::traits(n);
            weapon->armour = traits.armour;
            weapon->damage_scale = traits.damage;
            weapon->salvo = traits.salvo;
        }
    }
}

ENGINE_COMPONENT(RobotWardrobe, "RobotWardrobe") {
    t.field("holders", &RobotWardrobe::holders)
        .doc("objects holding the five designs as children 0 to 4; only the worn one is active");
    t.field("robot", &RobotWardrobe::robot).doc("design worn, 0..4; -1 wears the saved selection");
    t.field("follow_selection", &RobotWardrobe::follow_selection)
        .doc("with robot -1, checks the saved selection every frame (the menu's preview)");
    t.method("wear", &RobotWardrobe::wear);
}
