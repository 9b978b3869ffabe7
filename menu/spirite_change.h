#pragma once
// Shows the on or off picture of the sound or music button.
#include <memory>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"

class spirite_change : public engine::Behaviour {
  public:
    engine::Ref<engine::Image> source_image;
    std::shared_ptr<engine::Sprite> image1;  // on
    std::shared_ptr<engine::Sprite> image2;  // off
    bool is_sound = false;
    bool is_music = false;

    void start() override;
    // n = 1: on.
    void sound_sprite_change(int n);
    void music_sprite_change(int n);

  private:
    void show(bool on);
};
