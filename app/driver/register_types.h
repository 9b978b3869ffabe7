#pragma once

namespace robot_game {
// The executable layer's registration: it has no types of its own, and installs the windowed frame
// loop. Call it once the layers below are registered; calling it again does nothing.
void register_types();
}  // namespace robot_game
