/*
 * Loads a banner for the configured placement and shows it as soon as the SDK says it has loaded.
 * LoadAd attaches the load callbacks, checks size and position, then sets the position and asks
 * for the banner; the loaded callback creates the display options and calls Show. Each callback
 * ends in a log line, and most also report to the mediation. HideAd uses the handles saved along
 * the way to detach handlers before hiding.
 */
#include "ads/adapters/orbel/OrbelBanner.h"

#include <fmt/format.h>

#include "ads/adapters/BannerMappings.h"
#include "ads/adapters/orbel/OrbelPrivacy.h"
#include "ads/adapters/orbel/OrbelStart.h"

namespace Quillon::Adpater::OrbelAds {

using orbel_sdk::OrbelAds;

// The id argument is ignored: the placement comes from the configured ids, and only appId and
// consent go to the SDK's start.
void OrbelBanner::Initialize(const std::string&, const std::string& appId, Consent consent) {
    StartOnce(appId, consent);
    placementID = ConfiguredIds().BannerPlacementID;
}

std::optional<std::string> OrbelBanner::GetAdSize(BannerSize size) {
    return Base::OrbelAdSizeOf(size);
}

std::optional<orbel_sdk::BannerPosition> OrbelBanner::GetAdPosition(BannerPosition position) {
    const auto mapped = Base::OrbelBannerPositionOf(position);
    // An unmapped position stays empty, so the cast below is applied only to a value the mapping
    // knows.
    if (!mapped) return std::nullopt;
    // Both enumerations carry the SDK's own numbers.
    return static_cast<orbel_sdk::BannerPosition>(static_cast<int>(*mapped));
}

void OrbelBanner::LoadAd(BannerSize size, BannerPosition position) {
    bannerSize = size;
    bannerPosition = position;
    bannerLoadOptions = std::make_shared<orbel_sdk::BannerLoadOptions>();
    loadError = bannerLoadOptions->ErrorCallback +=
        life.bind([this](const std::string& message) { BannerLoadErrorCallBack(message); });
    bannerLoadOptions->LoadedCallback.set(life.bind([this] {
        Log("Orbel Ads Banner load successful");
        Report(Base::AdEvent::Loaded);
        // Made anew for each loaded banner; the three handles saved next belong to this object,
        // and HideAd relies on that pairing.
        bannerOptions = std::make_shared<orbel_sdk::BannerDisplayOptions>();
        shown = bannerOptions->ShownCallback += life.bind([this] { BannerShowCallBack(); });
        hidden = bannerOptions->HiddenCallback += life.bind([this] { BannerHideCallBack(); });
        clicked = bannerOptions->ClickedCallback += life.bind([this] { BannerClickCallBack(); });
        OrbelAds::Banner::Show(placementID, bannerOptions);
    }));
    // The size is only checked for existence here; its text is not sent with the request.
    if (!GetAdSize(size)) {
        // Reported as a failed load, so that banner fail-over passes to the next network.
        Log(fmt::format("Orbel Ads Banner has no size {}: no banner requested", static_cast<int>(size)));
        // Reported although the SDK is never asked, so the failure on the next line has a request
        // to answer.
        Report(Base::AdEvent::LoadRequested);
        Report(Base::AdEvent::LoadFailed, "Orbel Ads has no banner of this size");
        return;
    }
    const auto sdkPosition = GetAdPosition(position);
    if (!sdkPosition) {
        Log(fmt::format("Orbel Ads Banner has no position {}: no banner requested",
                        static_cast<int>(position)));
        return;
    }
    // The load call takes no position, so it is set on the SDK beforehand.
    OrbelAds::Banner::SetPosition(*sdkPosition);
    // Comes before Load so that an answer given inside that call still follows its request.
    Report(Base::AdEvent::LoadRequested);
    OrbelAds::Banner::Load(placementID, bannerLoadOptions);
}

void OrbelBanner::BannerShowCallBack() {
    Log("Showing Orbel Ads Banner");
    Report(Base::AdEvent::Shown);
}

// Only logged; hiding has no report to the mediation here.
void OrbelBanner::BannerHideCallBack() {
    Log("Hiding Orbel Ads Banner");
}

void OrbelBanner::BannerClickCallBack() {
    Log("Orbel Ads Banner Clicked");
    Report(Base::AdEvent::Clicked);
}

void OrbelBanner::BannerLoadErrorCallBack(const std::string& message) {
    Log("Orbel Ads Banner Failed to load with error:" + message);
    Report(Base::AdEvent::LoadFailed, message);
}

void OrbelBanner::HideAd() {
    if (bannerLoadOptions) bannerLoadOptions->ErrorCallback -= loadError;
    // Null until a first banner has loaded, so hiding earlier skips these handlers. They come off
    // before Hide, which keeps a hide requested here from returning through BannerHideCallBack.
    if (bannerOptions) {
        bannerOptions->ShownCallback -= shown;
        bannerOptions->HiddenCallback -= hidden;
        bannerOptions->ClickedCallback -= clicked;
    }
    OrbelAds::Banner::Hide(true);
}

void OrbelBanner::ApplyPrivacy() {
    ApplyPrivacyToSdk();
}

}  // namespace Quillon::Adpater::OrbelAds

ENGINE_CLASS(Quillon::Adpater::OrbelAds::OrbelBanner, "Quillon.Adpater.OrbelAds.OrbelBanner");
