#pragma once
// The Audience Network rewarded video: ready from the did-load callback until the did-close callback.
// The reward is granted at the close, and only for a video the SDK reported as watched to the end.
#include <memory>
#include <string>

#include "ads/adapters/AdapterLife.h"
#include "ads/adapters/RewardedBase.h"
#include "platform/sdk/audience_network/audience_network.h"

namespace Quillon::Adpater::AudienceNetwork {

class AudienceNetworkRewarded : public Base::RewardedBase {
  public:
    void Initialize(const std::string& id, const std::string& appId,
                    Base::NetworkType::Consent consent) override;
    void LoadAd() override;
    void ShowAd() override;
    bool isAdLoaded() override;
    void ApplyPrivacy() override;

  private:
    bool _isAdLoaded = false;
    std::shared_ptr<audience_network_sdk::RewardedVideoAd> rewardedVideoAd;
    // Set by the SDK's success notice, which comes before the close of a video watched to the end.
    bool watchedToEnd = false;
    Base::AdapterLife life;
};

}  // namespace Quillon::Adpater::AudienceNetwork
