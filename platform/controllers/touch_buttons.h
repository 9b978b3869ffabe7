#pragma once
// The forms' own touch buttons on the right edge, between the pause button and the fire buttons: the
// humanoid's jump in the lower place, the Zindle's climb above its sink. They are touch zones of the
// input state (the input map's "touch:NAME"), so they work with a stick and FIRE held at once, and
// they are drawn only while touch is the input in use.
#include <string>

#include "engine/engine.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui.h"

namespace platform {

enum class TouchSlot { upper, lower };

// The button's area in pixels from the bottom-left corner of this screen, inside its safe area.
engine::InputState::Zone touch_button_area(const engine::UiScreen& screen, TouchSlot slot);

// Puts the button `name` in its place (again: the screen may have changed) or takes it away.
void show_touch_button(engine::Engine& e, const std::string& name, TouchSlot slot);
void hide_touch_button(engine::Engine& e, const std::string& name);
// Its label, while touch is the input in use.
void draw_touch_button(engine::Engine& e, engine::Gui& gui, const std::string& label, TouchSlot slot);

}  // namespace platform
