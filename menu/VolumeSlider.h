#pragma once
// A volume slider of the settings panel: master, music or effects level of the desktop settings.
// Press and drag along it (or click a point) to set the level; its Fill image shows the level.
#include "engine/core/events.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"

class VolumeSlider : public engine::Behaviour, public engine::PointerHandler {
  public:
    enum class Level { master = 0, music = 1, effects = 2 };
    Level level = Level::master;
    engine::Ref<engine::Image> fill;    // drawn filled up to the level
    engine::Ref<engine::Text> readout;  // optional: "80 %"

    void start() override;
    void update() override;
    void on_pointer_down() override;
    bool keeps_pointer_off_element() const override { return true; }
    void on_pointer_up() override;

    float value() const;
    void set_value(float v);

  private:
    void show();
    bool dragging_ = false;
};
