#pragma once
// What the Orbel interstitial and rewarded adapters share: a placement, their registration as
// listeners of the SDK (which holds them by address, so they are never copied and leave its list when
// they go), the pending-load mark its error notices need, and the consent they hand on.
#include <string>

#include "ads/adapters/orbel/OrbelStart.h"
#include "engine/core/engine.h"
#include "platform/sdk/orbel/orbel.h"

namespace Quillon::Adpater::OrbelAds {

template <class Contract>
class OrbelFullScreen : public Contract, public orbel_sdk::Listener {
  public:
    using Consent = Base::NetworkType::Consent;

    OrbelFullScreen() = default;
    OrbelFullScreen(const OrbelFullScreen&) = delete;
    OrbelFullScreen& operator=(const OrbelFullScreen&) = delete;
    ~OrbelFullScreen() override {
        // Without a running engine the SDK service, and its list of listeners, is gone already.
        if (listening && engine::Engine::current_or_null()) orbel_sdk::OrbelAds::RemoveListener(this);
    }

  protected:
    void SetConsent(Consent consent) { SendConsent(consent); }

    std::string placementID;
    bool listening = false;
    bool loadPending = false;  // an error notice names no placement: it counts against a pending load
};

}  // namespace Quillon::Adpater::OrbelAds
