#pragma once
// The Orbel rewarded video listens to the SDK: ready when its placement is ready, not ready at a
// finished result for it, which also grants the reward and asks for the next video at once.
#include <string>

#include "ads/adapters/RewardedBase.h"
#include "ads/adapters/orbel/OrbelFullScreen.h"

namespace Quillon::Adpater::OrbelAds {

class OrbelRewarded : public OrbelFullScreen<Base::RewardedBase> {
  public:
    void Initialize(const std::string& id, const std::string& appId, Consent consent) override;
    bool isAdLoaded() override { return _isAdLoaded; }
    void ApplyPrivacy() override;

    void OnOrbelAdsReady(const std::string& placementId) override;
    void OnOrbelAdsDidError(const std::string& message) override;
    void OnOrbelAdsDidFinish(const std::string& placementId, orbel_sdk::ShowResult showResult) override;

  private:
    bool _isAdLoaded = false;
};

}  // namespace Quillon::Adpater::OrbelAds
