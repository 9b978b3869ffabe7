#pragma once
// The rewarded-video contract. Its two hooks are class-wide: every rewarded adapter raises the same
// ones, so a subscriber cannot tell which network an event came from.
#include "ads/adapters/AdCallbacks.h"
#include "ads/adapters/FullScreenBase.h"

namespace Quillon::Base {

class RewardedBase : public FullScreenBase {
  public:
    static constexpr const char* ContractName = "RewardedBase";

    using AdCompleted = AdCallbacks;
    using AdLoaded = AdCallbacks;

    // Raised when the player has earned the reward.
    static AdCompleted OnAdCompleted;
    // Raised when a rewarded video has become ready.
    static AdLoaded OnAdLoaded;
};

}  // namespace Quillon::Base
