#pragma once
// Switch buttons say when a switch cannot be made and why: a button whose switch is refused is dimmed,
// ignores presses, and its "Reason" child says what stops it (the Zindle above its landing height, a
// form the level does not offer). Without it a refused press did nothing, or hid every form.
#include <string>
#include <vector>

#include "combat/weapon/GunFire.h"
#include "engine/engine.h"
#include "engine/ui/ui.h"

class SwitchButtons : public engine::Behaviour {
  public:
    using Buttons = std::vector<engine::Ref<engine::Button>>;
    Buttons to_car;     // need the car form (is_kelto_controller)
    Buttons to_zindle;  // need the flying form (is_dron_controller)
    Buttons landing;    // the Zindle's way back to the robot: also below the Zindle's landing height
    engine::Ref<GunFire> zindle;  // the Zindle's weapon, which holds the landing height
    float dimmed = 0.4f;          // the alpha a refused button's image is drawn with

    void update() override;

    // Why a switch is refused ("" when it may be made): `height` is the Zindle's, `landing_height` the
    // height below which it may turn back into the robot (a negative one: no such rule).
    static std::string reason(bool form_available, const char* form, float height, float landing_height);

  private:
    void show(engine::Button& button, const std::string& why);
    std::vector<std::pair<const engine::Button*, float>> alpha_;  // each image's own alpha
};
