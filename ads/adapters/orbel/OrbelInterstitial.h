#pragma once
// The Orbel interstitial keeps no state: its readiness is the SDK's answer for its placement, asked
// anew every time.
#include <string>

#include "ads/adapters/InterstitialBase.h"
#include "ads/adapters/orbel/OrbelFullScreen.h"

namespace Quillon::Adpater::OrbelAds {

class OrbelInterstitial : public OrbelFullScreen<Base::InterstitialBase> {
  public:
    void Initialize(const std::string& id, const std::string& appId, Consent consent) override;
    bool isAdLoaded() override;
    // The SDK tells load outcomes and the end of a show only to listeners: this adapter listens only
    // when watched for them, and then only reports (readiness stays the SDK's answer).
    void WatchLoads() override;

    void OnOrbelAdsReady(const std::string& placementId) override;
    void OnOrbelAdsDidError(const std::string& message) override;
    void OnOrbelAdsDidFinish(const std::string& placementId, orbel_sdk::ShowResult showResult) override;
};

}  // namespace Quillon::Adpater::OrbelAds
