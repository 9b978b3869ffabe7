#pragma once

namespace engine {
// Registers every component type, record, enumeration and named class of the engine layer. Call it
// once the layers below are registered; calling it again does nothing.
void register_types();
}  // namespace engine
