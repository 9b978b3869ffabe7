#pragma once

namespace Quillon {
// Registers every component type, record, enumeration and named class of the ad mediation layer. Call it
// once the layers below are registered; calling it again does nothing.
void register_types();
}  // namespace Quillon
