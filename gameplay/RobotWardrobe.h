#pragma once
// Dresses robot forms in one robot's design. Each holder keeps the five designs as its children 0 to
// 4; only the worn one is active. A holder inside a form's weapon (GunFire) also gives the weapon the
// robot's traits in play. With `robot` -1 the design is the saved selection, checked once
// when the wardrobe wakes (a bad selection is logged and robot 0 worn); with `follow_selection` it is
// checked again every frame (the menu's preview).
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"

class RobotWardrobe : public engine::Behaviour {
  public:
    std::vector<engine::Ref<engine::SceneObject>> holders;
    int32_t robot = -1;
    bool follow_selection = false;

    void awake() override;
    void update() override;

    void wear(int n);
    int worn() const { return worn_; }

  private:
    int worn_ = -1;
};
