#pragma once
// The Audience Network rewarded video: ready from the did-load callback until the did-close callback.
// The reward is granted at the close, and only for a video the SDK reported as watched to the end.
#include <memory>
#include <string>

#include "ads/adapters/RewardedBase.h"
#include "ads/adapters/audience_network/AudienceFullScreen.h"
#include "platform/sdk/audience_network/audience_network.h"

namespace Quillon::Adpater::AudienceNetwork {

class AudienceNetworkRewarded
    : public AudienceFullScreen<Base::RewardedBase, audience_network_sdk::RewardedVideoAd> {
  public:
    void Initialize(const std::string& id, const std::string& appId,
                    Base::NetworkType::Consent consent) override;

  private:
    // Set by the SDK's success notice, which comes before the close of a video watched to the end.
    bool watchedToEnd = false;
};

}  // namespace Quillon::Adpater::AudienceNetwork
