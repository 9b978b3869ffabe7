/*
 * Turns the SDK's listener calls into the state and events of a rewarded ad. Initialize registers
 * the listener, starts the SDK and fetches the placement id. After that a ready call sets the flag
 * that isAdLoaded returns, and a show result becomes events for the mediation. Calls that carry
 * another placement's id raise no events.
 */
#include "ads/adapters/orbel/OrbelRewarded.h"

#include "ads/adapters/orbel/OrbelStart.h"
#include "engine/core/engine.h"

namespace Quillon::Adpater::OrbelAds {

using orbel_sdk::OrbelAds;

void OrbelRewarded::Initialize(const std::string&, const std::string& appId, Consent consent) {
    // Registered before StartOnce, so that no answer of the starting SDK is missed.
    OrbelAds::AddListener(this);
    listening = true;
    StartOnce(appId, consent);
    placementID = ConfiguredIds().RewardedPlacementID;
}

void OrbelRewarded::OnOrbelAdsReady(const std::string& placementId) {
    if (placementId != placementID) return;
    _isAdLoaded = true;
    if (!OnAdLoaded.empty()) OnAdLoaded();
    Log("OrbelAds Rewarded Ad Available");
    LoadAnswered();
}

// The call names no placement, so the error is passed on unfiltered.
void OrbelRewarded::OnOrbelAdsDidError(const std::string& message) {
    Log("OrbelAds Rewarded Ad Error: " + message);
    ErrorNoticed(message);
}

void OrbelRewarded::OnOrbelAdsDidFinish(const std::string& placementId, orbel_sdk::ShowResult showResult) {
    // For the adapter's own placement each result ends with Closed, after any ShowFailed or
    // Rewarded.
    switch (showResult) {
        case orbel_sdk::ShowResult::Failed:
            Log("OrbelAds Rewarded Ad Failed to Complete");
            if (placementId == placementID) {
                Report(Base::AdEvent::ShowFailed);
                Report(Base::AdEvent::Closed);
            }
            return;
        case orbel_sdk::ShowResult::Skipped:
            Log("OrbelAds Rewarded Ad Skipped");
            if (placementId == placementID) Report(Base::AdEvent::Closed);
            return;
        case orbel_sdk::ShowResult::Finished:
            if (placementId != placementID) return;
            // Cleared before LoadAd, because a ready answer arriving within that call sets it
            // again.
            _isAdLoaded = false;
            LoadAd();  // the next video is asked for at once
            if (!OnAdCompleted.empty()) OnAdCompleted();
            Log("OrbelAds Rewarded Ad Completed");
            Report(Base::AdEvent::Rewarded);
            Report(Base::AdEvent::Closed);
            return;
    }
}

void OrbelRewarded::ApplyPrivacy() {
    OrbelFullScreen::ApplyPrivacy();
    // An ad loaded under the old signals is not shown; the mediation loads another.
    _isAdLoaded = false;
}

}  // namespace Quillon::Adpater::OrbelAds

ENGINE_CLASS(Quillon::Adpater::OrbelAds::OrbelRewarded, "Quillon.Adpater.OrbelAds.OrbelRewarded");
