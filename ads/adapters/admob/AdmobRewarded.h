#pragma once
// The AdMob rewarded video: ready from the SDK's loaded event until the reward has been earned. A video
// closed without a reward stays ready.
#include <memory>
#include <string>

#include "ads/adapters/AdapterLife.h"
#include "ads/adapters/RewardedBase.h"
#include "platform/sdk/admob/admob.h"

namespace Quillon::Adpater::Admob {

class AdmobRewarded : public Base::RewardedBase {
  public:
    using Consent = Base::NetworkType::Consent;

    void Initialize(const std::string& id, const std::string& appId, Consent consent) override;
    void LoadAd() override;
    void ShowAd() override;
    bool isAdLoaded() override;
    void ApplyPrivacy() override;

  private:
    admob_sdk::AdRequest SetConsent(Consent consent) const;
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const admob_sdk::AdFailedToLoadEventArgs& args);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const admob_sdk::AdErrorEventArgs& args);
    void HandleUserEarnedReward(const admob_sdk::Reward& reward);
    void HandleRewardedAdClosed();

    bool _isAdLoaded = false;
    std::shared_ptr<admob_sdk::RewardedAd> rewardedAd;
    Consent Adconsent = Consent::Default;
    Base::AdapterLife life;
};

}  // namespace Quillon::Adpater::Admob
