#include "ads/adapters/orbel/OrbelInterstitial.h"

#include "ads/adapters/orbel/OrbelStart.h"
#include "ads/mediation/base/Logs.h"
#include "platform/sdk/orbel/orbel.h"

namespace Quillon::Adpater::OrbelAds {

using orbel_sdk::OrbelAds;

void OrbelInterstitial::Initialize(const std::string&, const std::string& appId, Consent consent) {
    if (!OrbelAds::IsInitialized()) {
        OrbelAds::Initialize(appId);
        SetConsent(consent);
    }
    placementID = ConfiguredIds().InterstitialPlacementID;
}

void OrbelInterstitial::SetConsent(Consent consent) {
    SendConsent(consent);
}

void OrbelInterstitial::LoadAd() {
    OrbelAds::Load(placementID);
}

bool OrbelInterstitial::isAdLoaded() {
    Logger::Logs::ShowLog(OrbelAds::IsReady(placementID) ? "Orbel Ads Interstitial Loaded"
                                                         : "Orbel Ads Interstitial not Loaded",
                          engine::Severity::message);
    return OrbelAds::IsReady(placementID);
}

void OrbelInterstitial::ShowAd() {
    if (isAdLoaded()) OrbelAds::Show(placementID);
}

}  // namespace Quillon::Adpater::OrbelAds

ENGINE_CLASS(Quillon::Adpater::OrbelAds::OrbelInterstitial, "Quillon.Adpater.OrbelAds.OrbelInterstitial");
