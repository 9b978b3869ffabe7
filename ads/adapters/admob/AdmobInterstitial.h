#pragma once
// The AdMob interstitial: ready from the SDK's loaded event until the ad opens.
#include <memory>
#include <string>

#include "ads/adapters/InterstitialBase.h"
#include "ads/adapters/admob/AdmobFullScreen.h"
#include "platform/sdk/admob/admob.h"

namespace Quillon::Adpater::Admob {

class AdmobInterstitial : public AdmobFullScreen<Base::InterstitialBase, admob_sdk::InterstitialAd> {
  public:
    void Initialize(const std::string& id, const std::string& appId, Consent consent) override;
    void LoadAd() override;

  private:
    // A fresh SDK interstitial for the stored ad unit, with the five handlers attached.
    void CreateInterstitial();
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const admob_sdk::AdFailedToLoadEventArgs& args);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();

    // The SDK cannot load on a destroyed interstitial, so the load after a close makes a new one.
    std::string adUnitId;
    bool destroyed = false;
    bool open = false;         // its ad is on screen
    bool loadOnClose = false;  // a load was asked for meanwhile
};

}  // namespace Quillon::Adpater::Admob
