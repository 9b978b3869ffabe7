#include "ads/adapters/admob/AdmobInterstitial.h"

#include "ads/adapters/admob/AdmobConsent.h"
#include "ads/mediation/base/Logs.h"

namespace Quillon::Adpater::Admob {

namespace {

void Log(const std::string& text) {
    Logger::Logs::ShowLog(text, engine::Severity::message);
}

}  // namespace

void AdmobInterstitial::Initialize(const std::string& id, const std::string&, Consent consent) {
    admob_sdk::MobileAds::Initialize([](const admob_sdk::InitializationStatus&) {});
    adUnitId = id;
    CreateInterstitial();
    Adconsent = consent;
}

void AdmobInterstitial::CreateInterstitial() {
    interstitial = std::make_shared<admob_sdk::InterstitialAd>(adUnitId);
    destroyed = false;
    interstitial->OnAdLoaded += life.bind([this] { HandleOnAdLoaded(); });
    interstitial->OnAdFailedToLoad +=
        life.bind([this](const admob_sdk::AdFailedToLoadEventArgs& args) { HandleOnAdFailedToLoad(args); });
    interstitial->OnAdOpening += life.bind([this] { HandleOnAdOpened(); });
    interstitial->OnAdClosed += life.bind([this] { HandleOnAdClosed(); });
    interstitial->OnAdLeavingApplication += life.bind([this] { HandleOnAdLeavingApplication(); });
}

admob_sdk::AdRequest AdmobInterstitial::SetConsent(Consent consent) const {
    return RequestFor(consent);
}

void AdmobInterstitial::LoadAd() {
    if (!interstitial) return;  // not initialised
    if (destroyed) CreateInterstitial();
    Report(Base::AdEvent::LoadRequested);
    interstitial->LoadAd(SetConsent(Adconsent));
}

bool AdmobInterstitial::isAdLoaded() {
    return _isAdLoaded;
}

void AdmobInterstitial::ShowAd() {
    if (isAdLoaded() && interstitial) interstitial->Show();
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
    _isAdLoaded = false;
    Log("Admob Interstitial Ad Shown");
    Report(Base::AdEvent::Shown);
}

void AdmobInterstitial::HandleOnAdClosed() {
    interstitial->Destroy();
    destroyed = true;
    Log("Admob Interstitial Ad Closed");
    Report(Base::AdEvent::Closed);
}

void AdmobInterstitial::HandleOnAdLeavingApplication() {
    Log("User leaving application");
    Report(Base::AdEvent::Clicked);
}

void AdmobInterstitial::ApplyPrivacy() {
    // An ad loaded under the old signals is not shown; the mediation loads another.
    _isAdLoaded = false;
}

}  // namespace Quillon::Adpater::Admob

ENGINE_CLASS(Quillon::Adpater::Admob::AdmobInterstitial, "Quillon.Adpater.Admob.AdmobInterstitial");
