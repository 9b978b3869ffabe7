#pragma once
// A turning 3D robot shown in a UI card: each frame it stands `distance` in front of `camera`,
// centred behind `rect` and sized to `fill` of the rect's height, and it is visible only while the
// rect is. The model's origin is at its feet and it is `height` units tall at scale 1.
#include "engine/engine.h"
#include "engine/render/camera.h"
#include "engine/ui/ui.h"

class RobotPreview : public engine::Behaviour {
  public:
    engine::Ref<engine::UIRect> rect;
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::SceneObject> model;
    float distance = 10;
    float height = 2.2f;
    float fill = 0.72f;
    float raise = 0.1f;  // of the rect's height, above its centre
    float spin = 25;     // degrees per second
    float yaw = -60;     // where the turn starts: a three-quarter view soon after the card shows

    void late_update() override;

  private:
    float angle_ = 0;
};
