#include "ads/adapters/audience_network/AudienceNetworkInterstitial.h"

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
    }));
    interstitialAd->InterstitialAdDidFailWithError.set(
        [](const std::string& error) { Log("Interstitial ad failed to load with error:" + error); });
    interstitialAd->InterstitialAdWillLogImpression.set([] { Log("Interstitial ad logged impression."); });
    interstitialAd->InterstitialAdDidClick.set([] { Log("Interstitial ad clicked."); });
    interstitialAd->InterstitialAdDidClose.set(life.bind([this] {
        Log("Interstitial ad did close.");
        _isAdLoaded = false;
    }));
}

void AudienceNetworkInterstitial::LoadAd() {
    if (interstitialAd) interstitialAd->LoadAd();
}

bool AudienceNetworkInterstitial::isAdLoaded() {
    return _isAdLoaded;
}

void AudienceNetworkInterstitial::ShowAd() {
    if (isAdLoaded() && interstitialAd) interstitialAd->Show();
}

}  // namespace Quillon::Adpater::AudienceNetwork

ENGINE_CLASS(Quillon::Adpater::AudienceNetwork::AudienceNetworkInterstitial,
             "Quillon.Adpater.AudienceNetwork.AudienceNetworkInterstitial");
