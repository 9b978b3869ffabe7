#pragma once
// The immediate-mode pass of one frame: on_gui(Gui&) of every live behaviour, in scene order. The
// window calls it while drawing and draws the labels; headless runs and tests call it to read them.
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/gui.h"

namespace engine {

class Engine;

std::vector<Gui::Label> run_gui_pass(Engine& engine, Vec2 screen);

}  // namespace engine
