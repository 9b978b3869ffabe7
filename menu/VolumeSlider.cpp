/*
 * Turns a press or drag on the element into one volume level of the shared desktop settings. The
 * settings hold the level and the slider keeps only its drag state, so every redraw reads the
 * value back from them. Pointer down starts a drag, update follows it, and pointer up or a lost
 * drag position ends it.
 */
#include "menu/VolumeSlider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/desktop_settings.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"

namespace {

// Picks the settings field for a level, so that reading and writing share one mapping; any value
// other than music or effects falls to master.
float engine::DesktopValues::*member(VolumeSlider::Level level) {
    switch (level) {
        case VolumeSlider::Level::music:
            return &engine::DesktopValues::music_volume;
        case VolumeSlider::Level::effects:
            return &engine::DesktopValues::effects_volume;
        case VolumeSlider::Level::master:
            break;
    }
    return &engine::DesktopValues::master_volume;
}

}  // namespace

float VolumeSlider::value() const {
    return engine().module<engine::DesktopSettings>().values.*member(level);
}

void VolumeSlider::set_value(float v) {
    engine().module<engine::DesktopSettings>().set_volume(member(level), v);
    // Redraws from the stored value, not from v, so the picture matches what the settings hold.
    show();
}

void VolumeSlider::show() {
    const float v = value();
    if (engine::Image* f = fill.get()) {
        f->filled = true;
        f->fill_amount = v;
    }
    // Rounds rather than truncates: 0.756 reads as "76 %", not 75.
    if (engine::Text* t = readout.get())
        t->text = std::to_string(static_cast<int>(std::lround(v * 100))) + " %";
}

void VolumeSlider::start() {
    show();
}

void VolumeSlider::on_pointer_down() {
    dragging_ = true;
    // Applies the press at once, so a click without any drag sets the level too.
    update();
}

void VolumeSlider::on_pointer_up() {
    dragging_ = false;
}

void VolumeSlider::update() {
    if (!dragging_) return;
    // The slider follows the finger that holds it, not one on another button.
    engine::Vec2 at;
    if (!engine().module<engine::UiSystem>().drag_position(object(), at)) {
        dragging_ = false;
        return;
    }
    auto* rect = get_component<engine::UIRect>();
    if (!rect) return;
    const auto r = rect->screen_rect();
    // A rect without width would make the division below meaningless.
    if (r.w <= 0) return;
    // With the rect at x 100 and 200 wide, a pointer at 250 gives 0.75.
    set_value((at.x - r.x) / r.w);
}

ENGINE_ENUM(VolumeSlider::Level, "VolumeSlider.Level",
            {{"master", VolumeSlider::Level::master},
             {"music", VolumeSlider::Level::music},
             {"effects", VolumeSlider::Level::effects}});

ENGINE_COMPONENT(VolumeSlider, "VolumeSlider") {
    t.field("level", &VolumeSlider::level)
        .doc("which level of the settings it sets: master, music or effects");
    t.field("fill", &VolumeSlider::fill).doc("image drawn filled up to the level");
    t.field("readout", &VolumeSlider::readout).doc("text showing the level as a percentage (optional)");
    t.method("set_value", &VolumeSlider::set_value);
}
