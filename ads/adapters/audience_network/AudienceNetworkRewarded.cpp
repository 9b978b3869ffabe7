/*
 * Sets up the rewarded video and decides at its close whether a reward is due. The success
 * callback only sets a mark; the close callback reads it, clears it and then notifies the game and
 * the mediation. Loading, showing and the other callbacks run through the shared full-screen base.
 */
#include "ads/adapters/audience_network/AudienceNetworkRewarded.h"

#include "ads/mediation/base/Logs.h"

namespace Quillon::Adpater::AudienceNetwork {

using Logger::Log;

void AudienceNetworkRewarded::Initialize(const std::string& id, const std::string&,
                                         Base::NetworkType::Consent) {
    Start(id);
    WireCommon(
        ad->RewardedVideoAdDidLoad, ad->RewardedVideoAdDidFailWithError, ad->RewardedVideoAdWillLogImpression,
        ad->RewardedVideoAdDidClick,
        {"Audience Network Rewarded Video Loaded",
         "Audience Network Rewarded Video fail to load with error: ",
         "Audience Network Rewarded Video log impression", "Audience Network Rewarded Video ad clicked"},
        [] {
            if (!OnAdLoaded.empty()) OnAdLoaded();
        });
    ad->RewardedVideoAdDidSucceed.set(life.bind([this] {
        watchedToEnd = true;
        Log("Audience Network Rewarded Video Succeed S2S");
    }));
    // Only logs: the mark stays unset, so the close that follows gives no reward. The handler
    // touches no adapter state and needs no binding to it.
    ad->RewardedVideoAdDidFail.set([] { Log("Audience Network Rewarded Video ad failed to finish S2S"); });
    ad->RewardedVideoAdDidClose.set(life.bind([this] {
        _isAdLoaded = false;
        // Copied and cleared before any callback runs, so one success pays for one close and
        // cannot carry over to the next video. An earned close reports Rewarded, then Closed;
        // otherwise Closed alone.
        const bool earned = watchedToEnd;
        watchedToEnd = false;
        // A video closed before its end earns nothing.
        if (earned && !OnAdCompleted.empty()) OnAdCompleted();
        Log("Audience Network Rewarded Video Closed");
        if (earned) Report(Base::AdEvent::Rewarded);
        Report(Base::AdEvent::Closed);
    }));
}

}  // namespace Quillon::Adpater::AudienceNetwork

ENGINE_CLASS(Quillon::Adpater::AudienceNetwork::AudienceNetworkRewarded,
             "Quillon.Adpater.AudienceNetwork.AudienceNetworkRewarded");
