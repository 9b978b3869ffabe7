#pragma once
// What the simulated SDKs' interstitial and rewarded ad objects share: their network, the class name
// their calls are recorded under, what their messages call them, their unit, whether an ad is loaded,
// and the life token the simulation's answers check. Each SDK keeps its own calls, events and rules.
#include <memory>
#include <string>

namespace ad_sim {

class AdSim;
enum class Network;
enum class Format;

class FullScreenObject : public std::enable_shared_from_this<FullScreenObject> {
  public:
    virtual ~FullScreenObject();
    FullScreenObject(const FullScreenObject&) = delete;
    FullScreenObject& operator=(const FullScreenObject&) = delete;

  protected:
    // `kind` is the class as the call records name it, `what` the ad as messages name it.
    FullScreenObject(Network network, const char* kind, const char* what, bool rewarded, std::string unit);
    // The simulation, with this call recorded as "KIND.op" on the unit; null when no engine runs.
    AdSim* call(const char* op, std::string detail = {}) const;
    Format format() const;
    const std::string& unit() const { return unit_; }

    const Network network_;
    const char* const kind_;
    const char* const what_;
    const bool rewarded_;
    const std::string unit_;
    bool loaded_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace ad_sim
