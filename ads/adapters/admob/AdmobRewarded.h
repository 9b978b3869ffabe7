#pragma once
// The AdMob rewarded video: ready from the SDK's loaded event until it is used up, by the reward or
// by its close (a video closed without a reward is spent too), after which the next one is asked for.
#include <memory>
#include <string>

#include "ads/adapters/RewardedBase.h"
#include "ads/adapters/admob/AdmobFullScreen.h"
#include "platform/sdk/admob/admob.h"

namespace Quillon::Adpater::Admob {

class AdmobRewarded : public AdmobFullScreen<Base::RewardedBase, admob_sdk::RewardedAd> {
  public:
    void Initialize(const std::string& id, const std::string& appId, Consent consent) override;
    void LoadAd() override;

  private:
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const admob_sdk::AdFailedToLoadEventArgs& args);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const admob_sdk::AdErrorEventArgs& args);
    void HandleUserEarnedReward(const admob_sdk::Reward& reward);
    void HandleRewardedAdClosed();
};

}  // namespace Quillon::Adpater::Admob
