#pragma once
// The settings panel's quality button: each click moves the render quality one step (low, medium,
// high, then low again) and saves it with the desktop settings; its label says the level in force.
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"

class QualitySwitch : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> label;

    void update() override;
    void cycle();
};
