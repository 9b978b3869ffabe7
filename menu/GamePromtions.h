#pragma once
// Cross-promotion widget: cycles through other games' icons and names every 1.8 s of real time (so it
// keeps going while the gameplay is paused) and opens the shown game's link when tapped.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"

class GamePromtions : public engine::Behaviour {
  public:
    engine::Ref<engine::Image> icon_place;
    engine::Ref<engine::Text> name_txt;
    // Parallel lists. Left empty in the scene, they are filled from the build's promotion settings.
    std::vector<std::shared_ptr<engine::Sprite>> icons;
    std::vector<std::string> names;
    std::vector<std::string> Links;

    void awake() override;
    void on_enable() override;
    void links_btn_clicked();

  private:
    engine::Routine rotation();
    void show(size_t index);
    size_t entries() const;

    std::string current_link;
};
