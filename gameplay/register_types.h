#pragma once

namespace game {
// Registers every component type, record, enumeration and named class of the game layer. Call it
// once the layers below are registered; calling it again does nothing.
void register_types();
}  // namespace game
