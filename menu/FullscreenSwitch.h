#pragma once
// The settings panel's fullscreen switch: its button's click calls toggle(), which turns borderless
// fullscreen on or off (as F11 does); its label says which it is.
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"

class FullscreenSwitch : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> label;

    void update() override;
    void toggle();
};
