#pragma once
// The rewarded-video contract. Its two hooks are class-wide: every rewarded adapter raises the same
// ones, so a subscriber cannot tell which network an event came from.
#include <string>

#include "ads/adapters/AdCallbacks.h"
#include "ads/adapters/AdReporting.h"
#include "ads/mediation/base/NetworkType.h"
#include "engine/core/registry.h"

namespace Quillon::Base {

class RewardedBase : public engine::PlainClass, public AdReporting {
  public:
    static constexpr const char* ContractName = "RewardedBase";

    using AdCompleted = AdCallbacks;
    using AdLoaded = AdCallbacks;

    // Raised when the player has earned the reward.
    static AdCompleted OnAdCompleted;
    // Raised when a rewarded video has become ready.
    static AdLoaded OnAdLoaded;

    virtual void Initialize(const std::string& id, const std::string& appId,
                            NetworkType::Consent consent) = 0;
    virtual void LoadAd() = 0;
    virtual void ShowAd() = 0;
    virtual bool isAdLoaded() = 0;
};

}  // namespace Quillon::Base
