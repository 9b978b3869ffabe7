#pragma once
// What the AdMob interstitial and rewarded video share: the SDK's ad object, ready from its loaded
// event (each kind says until when), shown through it, and the consent every request carries.
#include <memory>

#include "ads/adapters/AdapterLife.h"
#include "ads/adapters/admob/AdmobConsent.h"
#include "platform/sdk/admob/admob.h"

namespace Quillon::Adpater::Admob {

template <class Contract, class SdkAd>
class AdmobFullScreen : public Contract {
  public:
    using Consent = Base::NetworkType::Consent;

    bool isAdLoaded() override { return _isAdLoaded; }
    void ShowAd() override {
        if (isAdLoaded() && ad) ad->Show();
    }
    void ApplyPrivacy() override {
        // An ad loaded under the old signals is not shown; the mediation loads another.
        _isAdLoaded = false;
    }

  protected:
    admob_sdk::AdRequest SetConsent(Consent consent) const { return RequestFor(consent); }
    // Asks the SDK for an ad under the consent of Initialize (or the privacy signals set since).
    void Request() {
        this->Report(Base::AdEvent::LoadRequested);
        ad->LoadAd(SetConsent(Adconsent));
    }

    bool _isAdLoaded = false;
    std::shared_ptr<SdkAd> ad;
    Consent Adconsent = Consent::Default;
    Base::AdapterLife life;
};

}  // namespace Quillon::Adpater::Admob
