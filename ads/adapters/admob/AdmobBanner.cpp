/*
 * Runs one AdMob banner view at a time, from request to removal. LoadAd maps the size and
 * position, drops the earlier view, then creates a new one, subscribes the handlers and sends the
 * request; the loaded event puts the banner on screen. The handles kept from subscribing are what
 * DropView needs to detach from the same view, so the view and its handles must be replaced
 * together. The viewDropped flag keeps LoadAd from taking down a view that HideAd has already
 * removed.
 */
#include "ads/adapters/admob/AdmobBanner.h"

#include <fmt/format.h>

#include "ads/adapters/BannerMappings.h"
#include "ads/adapters/admob/AdmobConsent.h"
#include "ads/mediation/base/Logs.h"
#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace Quillon::Adpater::Admob {

using Logger::Log;

void AdmobBanner::Initialize(const std::string& id, const std::string&, Consent consent) {
    Adconsent = consent;
    admob_sdk::MobileAds::Initialize([](const admob_sdk::InitializationStatus&) {});
    ID = id;
}

std::optional<admob_sdk::AdSize> AdmobBanner::GetAdSize(BannerSize bannerSize) {
    const auto size = Base::AdmobAdSizeOf(bannerSize);
    if (!size) return std::nullopt;
    switch (*size) {
        case Base::AdmobAdSize::Banner:
            return admob_sdk::AdSize::Banner;
        case Base::AdmobAdSize::SmartBanner:
            return admob_sdk::AdSize::SmartBanner;
        case Base::AdmobAdSize::MediumRectangle:
            return admob_sdk::AdSize::MediumRectangle;
        case Base::AdmobAdSize::Adaptive:
            break;
    }
    // An adaptive banner needs a width in advance: the UI's screen width, or 320 when no engine is
    // running.
    engine::Engine* running = engine::Engine::current_or_null();
    const int width = running ? static_cast<int>(running->module<engine::UiSystem>().screen_size.x) : 320;
    return admob_sdk::AdSize::Adaptive(width);
}

std::optional<admob_sdk::AdPosition> AdmobBanner::GetAdPosition(BannerPosition bannerPosition) {
    const auto position = Base::AdmobAdPositionOf(bannerPosition);
    if (!position) return std::nullopt;
    // Both enumerations carry the SDK's own numbers.
    return static_cast<admob_sdk::AdPosition>(static_cast<int>(*position));
}

admob_sdk::AdRequest AdmobBanner::SetConsent(Consent consent) const {
    return RequestFor(consent);
}

void AdmobBanner::LoadAd(BannerSize bannerSize, BannerPosition bannerPosition) {
    const auto size = GetAdSize(bannerSize);
    const auto position = GetAdPosition(bannerPosition);
    // Checked before DropView, so a request that cannot be mapped leaves the present banner on
    // screen.
    if (!size || !position) {
        Log(fmt::format("Admob Banner has no size {} or position {}: no banner requested",
                        static_cast<int>(bannerSize), static_cast<int>(bannerPosition)));
        return;
    }
    // Must come before bannerView and handlers are overwritten: afterwards the old view could be
    // neither hidden nor detached.
    DropView();
    bannerView = std::make_shared<admob_sdk::BannerView>(ID, *size, *position);
    viewDropped = false;
    // Subscribed before the load starts, so even an outcome raised inside LoadAd finds its
    // handler.
    handlers.loaded = bannerView->OnAdLoaded += life.bind([this] { HandleOnAdLoaded(); });
    handlers.failedToLoad = bannerView->OnAdFailedToLoad +=
        life.bind([this](const admob_sdk::AdFailedToLoadEventArgs& args) { HandleOnAdFailedToLoad(args); });
    handlers.opening = bannerView->OnAdOpening += life.bind([this] { HandleOnAdOpened(); });
    handlers.closed = bannerView->OnAdClosed += life.bind([this] { HandleOnAdClosed(); });
    handlers.leavingApplication = bannerView->OnAdLeavingApplication +=
        life.bind([this] { HandleOnAdLeavingApplication(); });
    // Reported ahead of the SDK call, so a watcher sees the request before its outcome.
    Report(Base::AdEvent::LoadRequested);
    bannerView->LoadAd(SetConsent(Adconsent));
}

void AdmobBanner::HandleOnAdLoaded() {
    bannerView->Show();
    Log("Admob Banner Loaded and showing Banner");
    Report(Base::AdEvent::Loaded);
    // The banner goes on screen as soon as it loads, so both events are reported together.
    Report(Base::AdEvent::Shown);
}

void AdmobBanner::HandleOnAdFailedToLoad(const admob_sdk::AdFailedToLoadEventArgs& args) {
    Log("Admob Banner failed to load with error: " + args.Message);
    Report(Base::AdEvent::LoadFailed, args.Message);
}

// A banner opens when the player taps it, so this counts as a click; Shown was already reported on
// loading.
void AdmobBanner::HandleOnAdOpened() {
    Log("Admob Banner Opened");
    Report(Base::AdEvent::Clicked);
}

// Only logged, since AdEvent::Closed stands for a full-screen ad leaving the screen.
void AdmobBanner::HandleOnAdClosed() {
    Log("Admob Banner Closed");
}

void AdmobBanner::HandleOnAdLeavingApplication() {
    Log("Admob Banner leaving application");
}

void AdmobBanner::HideAd() {
    if (!bannerView) return;  // no banner requested yet
    // A second hide of the same view still asks the SDK, as the view may have been shown again.
    viewDropped = false;
    DropView();
}

void AdmobBanner::DropView() {
    if (!bannerView || viewDropped) return;
    viewDropped = true;
    bannerView->Hide();
    bannerView->Destroy();
    // A handler left on the old view would act on bannerView, so a late load of the old banner
    // would show its successor too early.
    bannerView->OnAdLoaded -= handlers.loaded;
    bannerView->OnAdFailedToLoad -= handlers.failedToLoad;
    bannerView->OnAdOpening -= handlers.opening;
    bannerView->OnAdClosed -= handlers.closed;
    bannerView->OnAdLeavingApplication -= handlers.leavingApplication;
}

}  // namespace Quillon::Adpater::Admob

ENGINE_CLASS(Quillon::Adpater::Admob::AdmobBanner, "Quillon.Adpater.Admob.AdmobBanner");
