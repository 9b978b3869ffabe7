/*
 * Builds the controls text for the form in play and writes it into a linked text. form_out() finds
 * the form, controls_of() picks the touch or key wording, and both on_enable() and update() write
 * the result.
 */
#include "controls/ControlsHint.h"

#include "engine/input/input.h"
#include "gameplay/GamePlayManager.h"

namespace {

std::string key(const char* action) {
    const std::string k = engine::Input::action_label(action);
    // An action with no label shows a dash, so the line does not end up with a gap.
    return k.empty() ? "-" : k;
}

// The length is tested first, so a list that is too short counts as not out.
bool out(const GamePlayManager::Objects& form, size_t i) {
    return form.size() > i && form[i] && form[i]->active_in_hierarchy();
}

// Checks the car, then the flying form, then the humanoid, and the first active one wins. With
// none active it falls back to the chosen start form, and without a manager to the car.
int form_out() {
    GamePlayManager* gm = GamePlayManager::GM.get();
    if (!gm) return 2;
    if (out(gm->car_player, 0)) return 2;
    if (out(gm->drown_player, 0)) return 0;
    if (out(gm->shoot_player, 2)) return 1;
    return static_cast<int>(gm->my_start_player);
}

}  // namespace

std::string ControlsHint::controls_of(int form, bool touch) {
    if (touch) {
        switch (form) {
            case 0:
                // The 9 m here and in the key version is fixed text; it matches the default
                // drn_height in GunFire and must be changed along with it.
                return "ZINDLE: your left thumb flies and slides, drag on the right to turn, UP and DOWN "
                       "climb "
                       "and sink\nHold FIRE, tap MISSILE; tap ROBOT (below 9 m) or CAR to switch";
            case 1:
                return "ROBOT: your left thumb walks and turns, drag on the right to aim, tap JUMP\nHold "
                       "FIRE, tap MISSILE; tap CAR or ZINDLE to switch";
            default:
                return "CAR: your left thumb drives and steers\nHold FIRE, tap MISSILE; tap ROBOT to switch";
        }
    }
    const std::string common =
        "Fire " + key("Fire") + " (hold)   Missile " + key("Missile") + "   Pause " + key("Pause");
    switch (form) {
        case 0:
            return "ZINDLE: W/S fly, A/D slide, Q/E turn (or hold the right mouse button), Space up, Shift "
                   "down\n" +
                   common + "   Robot " + key("ToHumanoid") + " (below 9 m)   Car " + key("ToCar");
        case 1:
            return "ROBOT: W/S walk, A/D turn (or hold the right mouse button), Space jump\n" + common +
                   "   Car " + key("ToCar") + "   Zindle " + key("ToZindle");
        default:
            return "CAR: W/S drive and reverse, A/D steer\n" + common + "   Robot " + key("ToHumanoid");
    }
}

void ControlsHint::on_enable() {
    if (text) text->text = controls_of(form_out(), engine::Input::touch_in_use());
}

void ControlsHint::update() {
    // Rewritten every frame so that a change of form or a switch between touch and keys shows
    // while the panel is open.
    if (text) text->text = controls_of(form_out(), engine::Input::touch_in_use());
}

ENGINE_COMPONENT(ControlsHint, "ControlsHint") {
    t.field("text", &ControlsHint::text)
        .doc("text the out form's controls are written into, for the input in use");
}
