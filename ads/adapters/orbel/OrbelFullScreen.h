#pragma once
// What the Orbel interstitial and rewarded adapters share: a placement, their registration as
// listeners of the SDK (which holds them by address, so they are never copied and leave its list when
// they go), the pending-load mark its error notices need, and the load, show, privacy and start-notice
// handling, which are the same for both.
#include <string>

#include "ads/adapters/orbel/OrbelPrivacy.h"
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

    void LoadAd() override {
        loadPending = true;
        this->Report(Base::AdEvent::LoadRequested);
        orbel_sdk::OrbelAds::Load(placementID);
    }
    void ShowAd() override {
        if (this->isAdLoaded()) orbel_sdk::OrbelAds::Show(placementID);
    }
    void ApplyPrivacy() override { ApplyPrivacyToSdk(); }
    // Notifications concern any placement, not only this adapter's.
    void OnOrbelAdsDidStart(const std::string& placementId) override {
        if (placementId == placementID) this->Report(Base::AdEvent::Shown);
    }

  protected:
    void LoadAnswered() {
        loadPending = false;
        this->Report(Base::AdEvent::Loaded);
    }
    // An error notice names no placement: it counts against a pending load.
    void ErrorNoticed(const std::string& message) {
        if (!loadPending) return;
        loadPending = false;
        this->Report(Base::AdEvent::LoadFailed, message);
    }

    std::string placementID;
    bool listening = false;
    bool loadPending = false;
};

}  // namespace Quillon::Adpater::OrbelAds
