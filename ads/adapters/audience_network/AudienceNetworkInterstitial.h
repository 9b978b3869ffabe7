#pragma once
// The Audience Network interstitial: ready from the did-load callback until the did-close callback,
// so an ad on screen still answers ready. Consent plays no part in its requests.
#include <memory>
#include <string>

#include "ads/adapters/InterstitialBase.h"
#include "ads/adapters/audience_network/AudienceFullScreen.h"
#include "platform/sdk/audience_network/audience_network.h"

namespace Quillon::Adpater::AudienceNetwork {

class AudienceNetworkInterstitial
    : public AudienceFullScreen<Base::InterstitialBase, audience_network_sdk::InterstitialAd> {
  public:
    void Initialize(const std::string& id, const std::string& appId,
                    Base::NetworkType::Consent consent) override;
};

}  // namespace Quillon::Adpater::AudienceNetwork
