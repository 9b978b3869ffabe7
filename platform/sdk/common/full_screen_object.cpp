/*
 * Reports a full-screen ad object's creation and later calls to the running simulation under the
 * object's class name and unit, and hands that simulation back so the SDK's own class can carry
 * on.
 */
#include "platform/sdk/common/full_screen_object.h"

#include <utility>

#include "platform/sdk/common/ad_sim.h"

namespace ad_sim {

FullScreenObject::FullScreenObject(Network network, const char* kind, const char* what, bool rewarded,
                                   std::string unit)
    : network_(network), kind_(kind), what_(what), rewarded_(rewarded), unit_(std::move(unit)) {
    // With no simulation running the object is still built, just without a record.
    if (AdSim* sim = AdSim::running(kind_)) sim->record(network_, std::string(kind_) + ".Create", unit_);
}

FullScreenObject::~FullScreenObject() = default;

AdSim* FullScreenObject::call(const char* op, std::string detail) const {
    const std::string name = std::string(kind_) + "." + op;
    AdSim* sim = AdSim::running(name.c_str());
    if (sim) sim->record(network_, name, unit_, std::move(detail));
    return sim;
}

Format FullScreenObject::format() const {
    return rewarded_ ? Format::rewarded : Format::interstitial;
}

}  // namespace ad_sim
