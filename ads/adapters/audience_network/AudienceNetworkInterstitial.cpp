#include "ads/adapters/audience_network/AudienceNetworkInterstitial.h"

#include "ads/adapters/audience_network/AudiencePrivacy.h"
#include "ads/adapters/audience_network/MediationObject.h"
#include "ads/mediation/base/Logs.h"

namespace Quillon::Adpater::AudienceNetwork {

namespace {

void Log(const std::string& text) {
    Logger::Logs::ShowLog(text, engine::Severity::message);
}

}  // namespace

void AudienceNetworkInterstitial::Initialize(const std::string& id, const std::string&,
                                             Base::NetworkType::Consent) {
    using audience_network_sdk::AudienceNetworkAds;
    if (!AudienceNetworkAds::IsInitialized()) AudienceNetworkAds::Initialize();
    interstitialAd = std::make_shared<audience_network_sdk::InterstitialAd>(id);
    interstitialAd->Register(MediationObject());
    interstitialAd->InterstitialAdDidLoad.set(life.bind([this] {
        Log("Interstitial ad loaded.");
        _isAdLoaded = true;
        Report(Base::AdEvent::Loaded);
    }));
    interstitialAd->InterstitialAdDidFailWithError.set(life.bind([this](const std::string& error) {
        Log("Interstitial ad failed to load with error:" + error);
        Report(Base::AdEvent::LoadFailed, error);
    }));
    interstitialAd->InterstitialAdWillLogImpression.set(life.bind([this] {
        Log("Interstitial ad logged impression.");
        Report(Base::AdEvent::Shown);
    }));
    interstitialAd->InterstitialAdDidClick.set(life.bind([this] {
        Log("Interstitial ad clicked.");
        Report(Base::AdEvent::Clicked);
    }));
    interstitialAd->InterstitialAdDidClose.set(life.bind([this] {
        Log("Interstitial ad did close.");
        _isAdLoaded = false;
        Report(Base::AdEvent::Closed);
    }));
}

void AudienceNetworkInterstitial::LoadAd() {
    if (!interstitialAd) return;
    Report(Base::AdEvent::LoadRequested);
    interstitialAd->LoadAd();
}

bool AudienceNetworkInterstitial::isAdLoaded() {
    return _isAdLoaded;
}

void AudienceNetworkInterstitial::ShowAd() {
    if (isAdLoaded() && interstitialAd) interstitialAd->Show();
}

void AudienceNetworkInterstitial::ApplyPrivacy() {
    ApplyPrivacyToSdk();
    // An ad loaded under the old signals is not shown; the mediation loads another.
    _isAdLoaded = false;
}

}  // namespace Quillon::Adpater::AudienceNetwork

ENGINE_CLASS(Quillon::Adpater::AudienceNetwork::AudienceNetworkInterstitial,
             "Quillon.Adpater.AudienceNetwork.AudienceNetworkInterstitial");
