#include "ads/adapters/audience_network/AudienceNetworkRewarded.h"

#include "ads/adapters/audience_network/AudiencePrivacy.h"
#include "ads/adapters/audience_network/MediationObject.h"
#include "ads/mediation/base/Logs.h"

namespace Quillon::Adpater::AudienceNetwork {

namespace {

void Log(const std::string& text) {
    Logger::Logs::ShowLog(text, engine::Severity::message);
}

}  // namespace

void AudienceNetworkRewarded::Initialize(const std::string& id, const std::string&,
                                         Base::NetworkType::Consent) {
    using audience_network_sdk::AudienceNetworkAds;
    if (!AudienceNetworkAds::IsInitialized()) AudienceNetworkAds::Initialize();
    rewardedVideoAd = std::make_shared<audience_network_sdk::RewardedVideoAd>(id);
    rewardedVideoAd->Register(MediationObject());
    rewardedVideoAd->RewardedVideoAdDidLoad.set(life.bind([this] {
        _isAdLoaded = true;
        if (!OnAdLoaded.empty()) OnAdLoaded();
        Log("Audience Network Rewarded Video Loaded");
        Report(Base::AdEvent::Loaded);
    }));
    rewardedVideoAd->RewardedVideoAdDidFailWithError.set(life.bind([this](const std::string& error) {
        Log("Audience Network Rewarded Video fail to load with error: " + error);
        Report(Base::AdEvent::LoadFailed, error);
    }));
    rewardedVideoAd->RewardedVideoAdWillLogImpression.set(life.bind([this] {
        Log("Audience Network Rewarded Video log impression");
        Report(Base::AdEvent::Shown);
    }));
    rewardedVideoAd->RewardedVideoAdDidClick.set(life.bind([this] {
        Log("Audience Network Rewarded Video ad clicked");
        Report(Base::AdEvent::Clicked);
    }));
    rewardedVideoAd->RewardedVideoAdDidSucceed.set(life.bind([this] {
        watchedToEnd = true;
        Log("Audience Network Rewarded Video Succeed S2S");
    }));
    rewardedVideoAd->RewardedVideoAdDidFail.set(
        [] { Log("Audience Network Rewarded Video ad failed to finish S2S"); });
    rewardedVideoAd->RewardedVideoAdDidClose.set(life.bind([this] {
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

void AudienceNetworkRewarded::LoadAd() {
    if (!rewardedVideoAd) return;
    Report(Base::AdEvent::LoadRequested);
    rewardedVideoAd->LoadAd();
}

bool AudienceNetworkRewarded::isAdLoaded() {
    return _isAdLoaded;
}

void AudienceNetworkRewarded::ShowAd() {
    if (isAdLoaded() && rewardedVideoAd) rewardedVideoAd->Show();
}

void AudienceNetworkRewarded::ApplyPrivacy() {
    ApplyPrivacyToSdk();
    // An ad loaded under the old signals is not shown; the mediation loads another.
    _isAdLoaded = false;
}

}  // namespace Quillon::Adpater::AudienceNetwork

ENGINE_CLASS(Quillon::Adpater::AudienceNetwork::AudienceNetworkRewarded,
             "Quillon.Adpater.AudienceNetwork.AudienceNetworkRewarded");
