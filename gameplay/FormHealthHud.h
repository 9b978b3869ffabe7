#pragma once
// Each form keeps its own health; the HUD shows all three together (robot, car, Zindle), the form that is
// out picked out, so a player sees which form to switch to when one runs low.
#include <vector>

#include "combat/weapon/GunFire.h"
#include "engine/engine.h"
#include "engine/ui/ui.h"

class FormHealthHud : public engine::Behaviour {
  public:
    std::vector<engine::Ref<GunFire>> weapons;       // the humanoid's, the car's, the Zindle's
    std::vector<engine::Ref<engine::Image>> bars;    // one filled bar each, in the same order
    std::vector<engine::Ref<engine::Text>> labels;   // one label each
    engine::Color out_color{0.36f, 0.95f, 1.0f, 1};  // the label of the form that is out
    engine::Color other_color{0.62f, 0.66f, 0.72f, 1};

    void update() override;

    // A label: the form's name and its health in whole points.
    static std::string label(int form, float health);
};
