/*
 * Runs a rewarded video through one SDK ad object and turns the SDK's events into log lines and
 * mediation reports. Initialize must come first, because it makes the ad and attaches the
 * handlers; until then LoadAd does nothing. The handlers share the ready flag: a load raises it,
 * while the reward and the close both lower it. The close also starts the next load, so one call
 * to LoadAd keeps the cycle going for as long as videos load and are closed.
 */
#include "ads/adapters/admob/AdmobRewarded.h"

#include "ads/mediation/base/Logs.h"

namespace Quillon::Adpater::Admob {

using Logger::Log;

void AdmobRewarded::Initialize(const std::string& id, const std::string&, Consent consent) {
    admob_sdk::MobileAds::Initialize([](const admob_sdk::InitializationStatus&) {});
    ad = std::make_shared<admob_sdk::RewardedAd>(id);
    Adconsent = consent;
    ad->OnAdLoaded += life.bind([this] { HandleRewardedAdLoaded(); });
    ad->OnAdFailedToLoad += life.bind(
        [this](const admob_sdk::AdFailedToLoadEventArgs& args) { HandleRewardedAdFailedToLoad(args); });
    ad->OnAdOpening += life.bind([this] { HandleRewardedAdOpening(); });
    ad->OnAdFailedToShow +=
        life.bind([this](const admob_sdk::AdErrorEventArgs& args) { HandleRewardedAdFailedToShow(args); });
    ad->OnUserEarnedReward +=
        life.bind([this](const admob_sdk::Reward& reward) { HandleUserEarnedReward(reward); });
    ad->OnAdClosed += life.bind([this] { HandleRewardedAdClosed(); });
}

void AdmobRewarded::LoadAd() {
    if (!ad) return;
    Request();
}

void AdmobRewarded::HandleRewardedAdLoaded() {
    // Raised before OnAdLoaded runs, so a subscriber that checks readiness from inside the
    // callback already finds the ad ready.
    _isAdLoaded = true;
    if (!OnAdLoaded.empty()) OnAdLoaded();
    Log("Admob Rewarded Video Loaded");
    Report(Base::AdEvent::Loaded);
}

// Starts no new load itself; the report carries the SDK's message, and asking again is left to the
// caller.
void AdmobRewarded::HandleRewardedAdFailedToLoad(const admob_sdk::AdFailedToLoadEventArgs& args) {
    Log("Admob Rewarded Video fail to load");
    Report(Base::AdEvent::LoadFailed, args.Message);
}

void AdmobRewarded::HandleRewardedAdOpening() {
    Log("Admob Rewarded Video opened");
    Report(Base::AdEvent::Shown);
}

void AdmobRewarded::HandleRewardedAdFailedToShow(const admob_sdk::AdErrorEventArgs& args) {
    Log("Admob Rewarded Video fail to show");
    Report(Base::AdEvent::ShowFailed, args.Message);
}

void AdmobRewarded::HandleUserEarnedReward(const admob_sdk::Reward&) {
    _isAdLoaded = false;
    if (!OnAdCompleted.empty()) OnAdCompleted();
    Log("Admob Rewarded Video giving reward");
    Report(Base::AdEvent::Rewarded);
}

void AdmobRewarded::HandleRewardedAdClosed() {
    Log("Admob Rewarded Video Closed");
    Report(Base::AdEvent::Closed);
    // The SDK's rewarded ad is used up once shown, reward or not: a closed video is no longer ready,
    // and the next one is asked for at once so that fail-over is not stuck on a spent ad.
    _isAdLoaded = false;
    // Must stay after the flag is lowered: if the SDK answered inside this call, clearing the flag
    // afterwards would lose the new ad.
    LoadAd();
}

}  // namespace Quillon::Adpater::Admob

ENGINE_CLASS(Quillon::Adpater::Admob::AdmobRewarded, "Quillon.Adpater.Admob.AdmobRewarded");
