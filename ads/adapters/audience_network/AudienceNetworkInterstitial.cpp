#include "ads/adapters/audience_network/AudienceNetworkInterstitial.h"

#include "ads/mediation/base/Logs.h"

namespace Quillon::Adpater::AudienceNetwork {

namespace {

void Log(const std::string& text) {
    Logger::Logs::ShowLog(text, engine::Severity::message);
}

}  // namespace

void AudienceNetworkInterstitial::Initialize(const std::string& id, const std::string&,
                                             Base::NetworkType::Consent) {
    Start(id);
    ad->InterstitialAdDidLoad.set(life.bind([this] {
        Log("Interstitial ad loaded.");
        _isAdLoaded = true;
        Report(Base::AdEvent::Loaded);
    }));
    ad->InterstitialAdDidFailWithError.set(life.bind([this](const std::string& error) {
        Log("Interstitial ad failed to load with error:" + error);
        Report(Base::AdEvent::LoadFailed, error);
    }));
    ad->InterstitialAdWillLogImpression.set(life.bind([this] {
        Log("Interstitial ad logged impression.");
        Report(Base::AdEvent::Shown);
    }));
    ad->InterstitialAdDidClick.set(life.bind([this] {
        Log("Interstitial ad clicked.");
        Report(Base::AdEvent::Clicked);
    }));
    ad->InterstitialAdDidClose.set(life.bind([this] {
        Log("Interstitial ad did close.");
        _isAdLoaded = false;
        Report(Base::AdEvent::Closed);
    }));
}

}  // namespace Quillon::Adpater::AudienceNetwork

ENGINE_CLASS(Quillon::Adpater::AudienceNetwork::AudienceNetworkInterstitial,
             "Quillon.Adpater.AudienceNetwork.AudienceNetworkInterstitial");
