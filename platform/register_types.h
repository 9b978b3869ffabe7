#pragma once

namespace platform {
// Registers every component type, record, enumeration and named class of the platform layer. Call it
// once the layers below are registered; calling it again does nothing.
void register_types();
}  // namespace platform
