/*
 * Follows one interstitial placement through the SDK's listener notices and reports its loads and
 * closes. Notices arrive only after WatchLoads has registered the adapter, and those naming
 * another placement are ignored. Readiness is asked of the SDK each time, not kept in a flag.
 */
#include "ads/adapters/orbel/OrbelInterstitial.h"

#include "ads/adapters/orbel/OrbelStart.h"
#include "ads/mediation/base/Logs.h"
#include "engine/core/engine.h"
#include "platform/sdk/orbel/orbel.h"

namespace Quillon::Adpater::OrbelAds {

using orbel_sdk::OrbelAds;

void OrbelInterstitial::Initialize(const std::string&, const std::string& appId, Consent consent) {
    StartOnce(appId, consent);
    placementID = ConfiguredIds().InterstitialPlacementID;
}

// Can be called repeatedly: the listening mark keeps the adapter from being added twice and tells
// the destructor to remove it.
void OrbelInterstitial::WatchLoads() {
    if (listening) return;
    OrbelAds::AddListener(this);
    listening = true;
    // A ready notice that came before this adapter listened is not repeated: say what the SDK has.
    if (loadPending && OrbelAds::IsReady(placementID)) {
        // Settles the load, so a later error notice, which names no placement, is not counted
        // against it.
        loadPending = false;
        Report(Base::AdEvent::Loaded, "ready before it was watched");
    }
}

void OrbelInterstitial::OnOrbelAdsReady(const std::string& placementId) {
    if (placementId == placementID) LoadAnswered();
}

void OrbelInterstitial::OnOrbelAdsDidError(const std::string& message) {
    ErrorNoticed(message);
}

void OrbelInterstitial::OnOrbelAdsDidFinish(const std::string& placementId,
                                            orbel_sdk::ShowResult showResult) {
    if (placementId != placementID) return;
    // A failed show gives two reports, ShowFailed and then Closed; any other result gives Closed
    // alone.
    if (showResult == orbel_sdk::ShowResult::Failed) Report(Base::AdEvent::ShowFailed);
    Report(Base::AdEvent::Closed);
}

// Writes a log line on every query, including the one ShowAd makes before showing.
bool OrbelInterstitial::isAdLoaded() {
    Logger::Logs::ShowLog(OrbelAds::IsReady(placementID) ? "Orbel Ads Interstitial Loaded"
                                                         : "Orbel Ads Interstitial not Loaded",
                          engine::Severity::message);
    return OrbelAds::IsReady(placementID);
}

}  // namespace Quillon::Adpater::OrbelAds

ENGINE_CLASS(Quillon::Adpater::OrbelAds::OrbelInterstitial, "Quillon.Adpater.OrbelAds.OrbelInterstitial");
