#pragma once
// What the Audience Network interstitial and rewarded video share: the SDK's ad object, ready from
// its did-load callback until its did-close callback (so an ad on screen still answers ready), loads
// and shows through it, and the privacy signals handed to the SDK. Each kind wires its callbacks.
#include <memory>
#include <string>

#include "ads/adapters/AdapterLife.h"
#include "ads/adapters/audience_network/AudiencePrivacy.h"
#include "ads/adapters/audience_network/MediationObject.h"
#include "platform/sdk/audience_network/audience_network.h"

namespace Quillon::Adpater::AudienceNetwork {

template <class Contract, class SdkAd>
class AudienceFullScreen : public Contract {
  public:
    void LoadAd() override {
        if (!ad) return;  // not initialised
        this->Report(Base::AdEvent::LoadRequested);
        ad->LoadAd();
    }
    bool isAdLoaded() override { return _isAdLoaded; }
    void ShowAd() override {
        if (isAdLoaded() && ad) ad->Show();
    }
    void ApplyPrivacy() override {
        ApplyPrivacyToSdk();
        // An ad loaded under the old signals is not shown; the mediation loads another.
        _isAdLoaded = false;
    }

  protected:
    // Starts the SDK once and makes the ad object of `id`, registered with the mediation's object.
    void Start(const std::string& id) {
        using audience_network_sdk::AudienceNetworkAds;
        if (!AudienceNetworkAds::IsInitialized()) AudienceNetworkAds::Initialize();
        ad = std::make_shared<SdkAd>(id);
        ad->Register(MediationObject());
    }

    bool _isAdLoaded = false;
    std::shared_ptr<SdkAd> ad;
    Base::AdapterLife life;
};

}  // namespace Quillon::Adpater::AudienceNetwork
