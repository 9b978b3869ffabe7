/*
 * Sets up the interstitial by making its SDK object and connecting the SDK's callbacks to the
 * shared full-screen handling. Start has to precede the wiring, because the events are members of
 * the object it creates.
 */
#include "ads/adapters/audience_network/AudienceNetworkInterstitial.h"

#include "ads/mediation/base/Logs.h"

namespace Quillon::Adpater::AudienceNetwork {

using Logger::Log;

void AudienceNetworkInterstitial::Initialize(const std::string& id, const std::string&,
                                             Base::NetworkType::Consent) {
    Start(id);
    WireCommon(ad->InterstitialAdDidLoad, ad->InterstitialAdDidFailWithError,
               ad->InterstitialAdWillLogImpression, ad->InterstitialAdDidClick,
               {"Interstitial ad loaded.", "Interstitial ad failed to load with error:",
                "Interstitial ad logged impression.", "Interstitial ad clicked."});
    // The close is the one callback wired here. The flag drops before Closed is reported, so code
    // reacting to the report no longer finds the ad ready.
    ad->InterstitialAdDidClose.set(life.bind([this] {
        Log("Interstitial ad did close.");
        _isAdLoaded = false;
        Report(Base::AdEvent::Closed);
    }));
}

}  // namespace Quillon::Adpater::AudienceNetwork

ENGINE_CLASS(Quillon::Adpater::AudienceNetwork::AudienceNetworkInterstitial,
             "Quillon.Adpater.AudienceNetwork.AudienceNetworkInterstitial");
