/*
 * Requests a banner view, places it on screen once it has loaded, and reports its progress to the
 * mediation. LoadAd stores the size and position, drops the previous view and builds a new one
 * with four handlers; the loaded handler then works out the placement from the stored values and
 * shows the view. Initialize has to run before LoadAd, since the view is built with the ID it
 * stores. The view, its handler handles and the dropped mark belong together and change together.
 */
#include "ads/adapters/audience_network/AudienceNetworkBanner.h"

#include "ads/adapters/BannerMappings.h"
#include "ads/adapters/audience_network/AudiencePrivacy.h"
#include "ads/adapters/audience_network/MediationObject.h"
#include "ads/mediation/base/Logs.h"
#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace Quillon::Adpater::AudienceNetwork {

using Logger::Log;

namespace {

// Answers 0 when no engine is running instead of following a null pointer. The cast drops any
// fraction, so a width of 1080.9 counts as 1080.
int ScreenWidthPixels() {
    engine::Engine* running = engine::Engine::current_or_null();
    return running ? static_cast<int>(running->module<engine::UiSystem>().screen_size.x) : 0;
}

audience_network_sdk::AdPosition SdkPosition(Base::AudienceNetworkAdPosition pos) {
    switch (pos) {
        case Base::AudienceNetworkAdPosition::TOP:
            return audience_network_sdk::AdPosition::TOP;
        case Base::AudienceNetworkAdPosition::BOTTOM:
            return audience_network_sdk::AdPosition::BOTTOM;
        // Leaves the switch for the shared return below, which also serves a value outside the
        // enumeration.
        case Base::AudienceNetworkAdPosition::CUSTOM:
            break;
    }
    return audience_network_sdk::AdPosition::CUSTOM;
}

}  // namespace

void AudienceNetworkBanner::Initialize(const std::string& id, const std::string&,
                                       Base::NetworkType::Consent) {
    using audience_network_sdk::AudienceNetworkAds;
    // The full-screen adapters make the same check, so whichever adapter is initialised first
    // starts the SDK and the others skip it.
    if (!AudienceNetworkAds::IsInitialized()) AudienceNetworkAds::Initialize();
    ID = id;
}

double AudienceNetworkBanner::GetAdSize(BannerSize size) {
    switch (size) {
        case BannerSize::Banner:
            return Base::kAudienceNetworkBannerWidth;
        case BannerSize::SmartBanner:
        case BannerSize::Adaptive:
            return audience_network_sdk::AdUtility::Width();
        case BannerSize::MREC:
            return Base::kAudienceNetworkMrecWidth;
    }
    // Reached only by a value outside the cases above; the missing default lets a compiler warn
    // when a new size is added to the enumeration.
    return 0;
}

AudienceNetworkBanner::AdValue AudienceNetworkBanner::GetAdPosition(BannerPosition position) {
    const double width = GetAdSize(bannerSize);
    // The width is narrowed to float only for this call: an SDK width of 411.4 is rounded here,
    // while adValue.width below receives the untouched double.
    const Base::AudienceNetworkPlacement placement =
        Base::AudienceNetworkPlacementOf(position, static_cast<float>(width), ScreenWidthPixels());
    AdValue adValue;
    adValue.pos = SdkPosition(placement.pos);
    // The width stays the SDK's own value; only an unknown position has none.
    adValue.width = placement.pos == Base::AudienceNetworkAdPosition::CUSTOM ? 0 : width;
    adValue.xposition = placement.xposition;
    return adValue;
}

void AudienceNetworkBanner::LoadAd(BannerSize size, BannerPosition position) {
    // Stored before anything else because the loaded handler runs later without arguments and
    // reads both fields to place the banner.
    bannerSize = size;
    bannerPosition = position;
    // Has to come before adView is replaced: the saved handles belong to the old view and could
    // not be taken off the new one.
    DropView();
    // The 50-unit view, the configured size setting only the width the banner is placed with; the
    // medium rectangle has a view of its own.
    adView = std::make_shared<audience_network_sdk::AdView>(
        ID, size == BannerSize::MREC ? audience_network_sdk::AdSize::RECTANGLE_HEIGHT_250
                                     : audience_network_sdk::AdSize::BANNER_HEIGHT_50);
    // Arms DropView for the new view. If the mark stayed set from the previous one, the next
    // LoadAd would leave this view undisposed with its handlers attached.
    viewDropped = false;
    adView->Register(MediationObject());
    callbacks.loaded = adView->AdViewDidLoad += life.bind([this] { BannerLoaded(); });
    callbacks.failed = adView->AdViewDidFailWithError +=
        life.bind([this](const std::string& error) { BannerFailedToLoad(error); });
    callbacks.impression = adView->AdViewWillLogImpression += life.bind([this] { BannerImpressionLog(); });
    callbacks.clicked = adView->AdViewDidClick += life.bind([this] { BannerClicked(); });
    // Reported after the handlers are attached and before the SDK is asked, so even an answer
    // given inside LoadAd is heard and follows its request.
    Report(Base::AdEvent::LoadRequested);
    adView->LoadAd();
}

void AudienceNetworkBanner::BannerLoaded() {
    Log("Audience Network Banner Loaded");
    // Loaded is reported before the banner is placed; Shown comes separately, from the impression
    // handler.
    Report(Base::AdEvent::Loaded);
    Show(GetAdPosition(bannerPosition));
}

void AudienceNetworkBanner::Show(AdValue adValue) {
    adView->ShowAd(adValue.pos, adValue.width, adValue.xposition);
}

void AudienceNetworkBanner::BannerFailedToLoad(const std::string& error) {
    Log("Audience Network Banner failed to Load with error: " + error);
    Report(Base::AdEvent::LoadFailed, error);
}

void AudienceNetworkBanner::BannerImpressionLog() {
    Log("Audience Network Banner Impression Logged");
    Report(Base::AdEvent::Shown);
}

void AudienceNetworkBanner::BannerClicked() {
    Log("Audience Network Banner Clicked");
    Report(Base::AdEvent::Clicked);
}

void AudienceNetworkBanner::HideAd() {
    if (!adView) return;  // no banner requested yet
    viewDropped = false;
    DropView();
}

// Disposal leaves adView pointing at the spent view, so viewDropped is what tells it from a live
// one. The handlers come off before Dispose, so nothing raised during disposal reaches this
// adapter.
void AudienceNetworkBanner::DropView() {
    if (!adView || viewDropped) return;
    viewDropped = true;
    adView->AdViewDidLoad -= callbacks.loaded;
    adView->AdViewDidFailWithError -= callbacks.failed;
    adView->AdViewWillLogImpression -= callbacks.impression;
    adView->AdViewDidClick -= callbacks.clicked;
    adView->Dispose();
}

// Only passes the signals on; a banner already on screen stays, unlike a loaded full-screen ad,
// which stops counting as ready.
void AudienceNetworkBanner::ApplyPrivacy() {
    ApplyPrivacyToSdk();
}

}  // namespace Quillon::Adpater::AudienceNetwork

ENGINE_CLASS(Quillon::Adpater::AudienceNetwork::AudienceNetworkBanner,
             "Quillon.Adpater.AudienceNetwork.AudienceNetworkBanner");
