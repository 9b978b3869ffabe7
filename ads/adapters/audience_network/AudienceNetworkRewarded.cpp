#include "ads/adapters/audience_network/AudienceNetworkRewarded.h"

#include "ads/mediation/base/Logs.h"

namespace Quillon::Adpater::AudienceNetwork {

namespace {

void Log(const std::string& text) {
    Logger::Logs::ShowLog(text, engine::Severity::message);
}

}  // namespace

void AudienceNetworkRewarded::Initialize(const std::string& id, const std::string&,
                                         Base::NetworkType::Consent) {
    Start(id);
    ad->RewardedVideoAdDidLoad.set(life.bind([this] {
        _isAdLoaded = true;
        if (!OnAdLoaded.empty()) OnAdLoaded();
        Log("Audience Network Rewarded Video Loaded");
        Report(Base::AdEvent::Loaded);
    }));
    ad->RewardedVideoAdDidFailWithError.set(life.bind([this](const std::string& error) {
        Log("Audience Network Rewarded Video fail to load with error: " + error);
        Report(Base::AdEvent::LoadFailed, error);
    }));
    ad->RewardedVideoAdWillLogImpression.set(life.bind([this] {
        Log("Audience Network Rewarded Video log impression");
        Report(Base::AdEvent::Shown);
    }));
    ad->RewardedVideoAdDidClick.set(life.bind([this] {
        Log("Audience Network Rewarded Video ad clicked");
        Report(Base::AdEvent::Clicked);
    }));
    ad->RewardedVideoAdDidSucceed.set(life.bind([this] {
        watchedToEnd = true;
        Log("Audience Network Rewarded Video Succeed S2S");
    }));
    ad->RewardedVideoAdDidFail.set([] { Log("Audience Network Rewarded Video ad failed to finish S2S"); });
    ad->RewardedVideoAdDidClose.set(life.bind([this] {
        _isAdLoaded = false;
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
