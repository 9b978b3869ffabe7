#pragma once
// The Audience Network interstitial: ready from the did-load callback until the did-close callback,
// so an ad on screen still answers ready. Consent plays no part in its requests.
#include <memory>
#include <string>

#include "ads/adapters/AdapterLife.h"
#include "ads/adapters/InterstitialBase.h"
#include "platform/sdk/audience_network/audience_network.h"

namespace Quillon::Adpater::AudienceNetwork {

class AudienceNetworkInterstitial : public Base::InterstitialBase {
  public:
    void Initialize(const std::string& id, const std::string& appId,
                    Base::NetworkType::Consent consent) override;
    void LoadAd() override;
    void ShowAd() override;
    bool isAdLoaded() override;
    void ApplyPrivacy() override;

  private:
    bool _isAdLoaded = false;
    std::shared_ptr<audience_network_sdk::InterstitialAd> interstitialAd;
    Base::AdapterLife life;
};

}  // namespace Quillon::Adpater::AudienceNetwork
