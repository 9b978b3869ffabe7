/*
 * Each update copies the health of the forms' weapons into bars and labels and marks the form that
 * is out by its label colour. The three lists are matched by index.
 */
#include "gameplay/FormHealthHud.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/HudFeedback.h"

std::string FormHealthHud::label(int form, float health) {
    static const char* const kNames[] = {"ROBOT", "CAR", "ZINDLE"};
    const char* name = form >= 0 && form < 3 ? kNames[form] : "?";
    // Rounds up, so 0.2 health still shows 1 and 0 appears only when nothing is left. Clamping
    // comes first: 130 shows as 100.
    return fmt::format("{} {}", name, static_cast<int>(std::ceil(std::clamp(health, 0.0f, 100.0f))));
}

void FormHealthHud::update() {
    const GamePlayManager* gm = GamePlayManager::GM.get();
    const engine::SceneObject* out = gm ? gm->body_out() : nullptr;
    for (size_t i = 0; i < weapons.size(); ++i) {
        const GunFire* w = weapons[i].get();
        // An empty slot is skipped without shifting the others, since the index also picks the
        // form's name.
        if (!w) continue;
        // Health of 45 gives a fill of 0.45, which also picks the bar's colour.
        const float fill = std::clamp(w->health / 100, 0.0f, 1.0f);
        // Bars and labels are optional: either list may be shorter than weapons or have empty
        // slots.
        if (i < bars.size() && bars[i]) {
            bars[i]->fill_amount = fill;
            bars[i]->color = HudFeedback::health_color(fill);
        }
        if (i < labels.size() && labels[i]) {
            labels[i]->text = label(static_cast<int>(i), w->health);
            // Without a manager there is no body out, so every label gets the other colour.
            labels[i]->color = out == &w->object() ? out_color : other_color;
        }
    }
}

ENGINE_COMPONENT(FormHealthHud, "FormHealthHud") {
    t.field("weapons", &FormHealthHud::weapons)
        .doc("the three forms' weapons, whose health it shows: humanoid, car, Zindle");
    t.field("bars", &FormHealthHud::bars).doc("a filled bar per form, in the same order");
    t.field("labels", &FormHealthHud::labels).doc("a label per form: its name and health");
    t.field("out_color", &FormHealthHud::out_color).doc("label colour of the form that is out");
    t.field("other_color", &FormHealthHud::other_color).doc("label colour of the other two");
}
