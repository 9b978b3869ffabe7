#pragma once
// What the Audience Network interstitial and rewarded video share: the SDK's ad object, ready from
// its did-load callback until its did-close callback (so an ad on screen still answers ready), loads
// and shows through it, the privacy signals handed to the SDK, and the four callbacks both kinds answer
// alike (each with its own log lines). Each kind wires the rest.
#include <functional>
#include <memory>
#include <string>

#include "ads/adapters/AdapterLife.h"
#include "ads/adapters/audience_network/AudiencePrivacy.h"
#include "ads/adapters/audience_network/MediationObject.h"
#include "ads/mediation/base/Logs.h"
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

    // The log lines of the callbacks both kinds share; the failure's line is followed by the SDK's text.
    struct Lines {
        const char* loaded;
        const char* failedWithError;
        const char* impression;
        const char* clicked;
    };
    // Did-load (after `onLoaded`, the kind's own step), did-fail-with-error, will-log-impression and
    // did-click, as the SDK object names them.
    void WireCommon(audience_network_sdk::Event<>& loaded,
                    audience_network_sdk::Event<const std::string&>& failed,
                    audience_network_sdk::Event<>& impression, audience_network_sdk::Event<>& clicked,
                    const Lines& lines, std::function<void()> onLoaded = {}) {
        loaded.set(life.bind([this, lines, onLoaded] {
            _isAdLoaded = true;
            if (onLoaded) onLoaded();
            Logger::Log(lines.loaded);
            this->Report(Base::AdEvent::Loaded);
        }));
        failed.set(life.bind([this, lines](const std::string& error) {
            Logger::Log(lines.failedWithError + error);
            this->Report(Base::AdEvent::LoadFailed, error);
        }));
        impression.set(life.bind([this, lines] {
            Logger::Log(lines.impression);
            this->Report(Base::AdEvent::Shown);
        }));
        clicked.set(life.bind([this, lines] {
            Logger::Log(lines.clicked);
            this->Report(Base::AdEvent::Clicked);
        }));
    }

    bool _isAdLoaded = false;
    std::shared_ptr<SdkAd> ad;
    Base::AdapterLife life;
};

}  // namespace Quillon::Adpater::AudienceNetwork
