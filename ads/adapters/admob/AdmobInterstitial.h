#pragma once
// The AdMob interstitial: ready from the SDK's loaded event until the ad opens.
#include <memory>
#include <string>

#include "ads/adapters/AdapterLife.h"
#include "ads/adapters/InterstitialBase.h"
#include "platform/sdk/admob/admob.h"

namespace Quillon::Adpater::Admob {

class AdmobInterstitial : public Base::InterstitialBase {
  public:
    using Consent = Base::NetworkType::Consent;

    void Initialize(const std::string& id, const std::string& appId, Consent consent) override;
    void LoadAd() override;
    void ShowAd() override;
    bool isAdLoaded() override;
    void ApplyPrivacy() override;

  private:
    admob_sdk::AdRequest SetConsent(Consent consent) const;
    // A fresh SDK interstitial for the stored ad unit, with the five handlers attached.
    void CreateInterstitial();
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const admob_sdk::AdFailedToLoadEventArgs& args);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();

    bool _isAdLoaded = false;
    std::shared_ptr<admob_sdk::InterstitialAd> interstitial;
    Consent Adconsent = Consent::Default;
    // The SDK cannot load on a destroyed interstitial, so the load after a close makes a new one.
    std::string adUnitId;
    bool destroyed = false;
    Base::AdapterLife life;
};

}  // namespace Quillon::Adpater::Admob
