#pragma once

namespace Quillon::Base {
// Registers every component type, record, enumeration and named class of the ad mediation's base layer. Call
// it once the layers below are registered; calling it again does nothing.
void register_types();
}  // namespace Quillon::Base
