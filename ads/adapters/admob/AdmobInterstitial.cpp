/*
 * Takes an AdMob interstitial through repeated cycles of load, show and close, with one SDK object
 * for each ad shown. Initialize creates the first object, closing an ad destroys it, and the next
 * LoadAd creates its successor. The open, destroyed and loadOnClose flags tell LoadAd whether to
 * request at once, make a new object first or wait for the close.
 */
#include "ads/adapters/admob/AdmobInterstitial.h"

#include <utility>

#include "ads/mediation/base/Logs.h"

namespace Quillon::Adpater::Admob {

using Logger::Log;

void AdmobInterstitial::Initialize(const std::string& id, const std::string&, Consent consent) {
    admob_sdk::MobileAds::Initialize([](const admob_sdk::InitializationStatus&) {});
    adUnitId = id;
    CreateInterstitial();
    Adconsent = consent;
}

void AdmobInterstitial::CreateInterstitial() {
    ad = std::make_shared<admob_sdk::InterstitialAd>(adUnitId);
    destroyed = false;
    ad->OnAdLoaded += life.bind([this] { HandleOnAdLoaded(); });
    ad->OnAdFailedToLoad +=
        life.bind([this](const admob_sdk::AdFailedToLoadEventArgs& args) { HandleOnAdFailedToLoad(args); });
    ad->OnAdOpening += life.bind([this] { HandleOnAdOpened(); });
    ad->OnAdClosed += life.bind([this] { HandleOnAdClosed(); });
    ad->OnAdLeavingApplication += life.bind([this] { HandleOnAdLeavingApplication(); });
}

void AdmobInterstitial::LoadAd() {
    if (!ad) return;  // not initialised
    // A load on the interstitial on screen would go with it when it closes, which destroys it; the
    // load waits for the close and goes to a fresh one.
    if (open) {
        loadOnClose = true;
        return;
    }
    // Without a close in between, a repeated load reuses the same object and its handlers.
    if (destroyed) CreateInterstitial();
    Request();
}

void AdmobInterstitial::HandleOnAdLoaded() {
    _isAdLoaded = true;
    Log("Admob Interstitial Ad Loaded");
    Report(Base::AdEvent::Loaded);
}

void AdmobInterstitial::HandleOnAdFailedToLoad(const admob_sdk::AdFailedToLoadEventArgs& args) {
    Log("Admob Interstitial Ad fail to load");
    Report(Base::AdEvent::LoadFailed, args.Message);
}

void AdmobInterstitial::HandleOnAdOpened() {
    // Readiness ends on opening, so isAdLoaded() is false while the ad is on screen.
    _isAdLoaded = false;
    open = true;
    Log("Admob Interstitial Ad Shown");
    Report(Base::AdEvent::Shown);
}

void AdmobInterstitial::HandleOnAdClosed() {
    ad->Destroy();
    destroyed = true;
    Log("Admob Interstitial Ad Closed");
    Report(Base::AdEvent::Closed);
    // Cleared after the Closed report and before LoadAd. A watcher that calls LoadAd from the
    // report only sets loadOnClose, so one load follows; were open still true below, LoadAd would
    // just postpone itself again.
    open = false;
    if (std::exchange(loadOnClose, false)) LoadAd();
}

void AdmobInterstitial::HandleOnAdLeavingApplication() {
    Log("User leaving application");
    Report(Base::AdEvent::Clicked);
}

}  // namespace Quillon::Adpater::Admob

ENGINE_CLASS(Quillon::Adpater::Admob::AdmobInterstitial, "Quillon.Adpater.Admob.AdmobInterstitial");
