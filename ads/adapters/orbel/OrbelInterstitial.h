#pragma once
// The Orbel interstitial keeps no state: its readiness is the SDK's answer for its placement, asked
// anew every time.
#include <string>

#include "ads/adapters/InterstitialBase.h"

namespace Quillon::Adpater::OrbelAds {

class OrbelInterstitial : public Base::InterstitialBase {
  public:
    using Consent = Base::NetworkType::Consent;

    void Initialize(const std::string& id, const std::string& appId, Consent consent) override;
    void LoadAd() override;
    void ShowAd() override;
    bool isAdLoaded() override;

  private:
    void SetConsent(Consent consent);

    std::string placementID;
};

}  // namespace Quillon::Adpater::OrbelAds
