#pragma once

namespace Quillon::Adpater {
// Registers every component type, record, enumeration and named class of the ad network adapters layer. Call
// it once the layers below are registered; calling it again does nothing.
void register_types();
}  // namespace Quillon::Adpater
