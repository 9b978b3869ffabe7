#pragma once
// The Orbel banner: the SDK shows one banner at a time, placed by position only (the request carries
// no size). The display options are made once a banner has loaded.
#include <memory>
#include <optional>
#include <string>

#include "ads/adapters/AdapterLife.h"
#include "ads/adapters/BannerBase.h"
#include "platform/sdk/orbel/orbel.h"

namespace Quillon::Adpater::OrbelAds {

// Nothing for a size or position outside the enumerations: no banner is requested then.
class OrbelBanner
    : public Base::BannerBaseOf<std::optional<std::string>, std::optional<orbel_sdk::BannerPosition>> {
  public:
    using Consent = Base::NetworkType::Consent;
    using BannerSize = Base::NetworkType::BannerSize;
    using BannerPosition = Base::NetworkType::BannerPosition;

    void Initialize(const std::string& id, const std::string& appId, Consent consent) override;
    void LoadAd(BannerSize bannerSize, BannerPosition bannerPosition) override;
    void HideAd() override;
    void ApplyPrivacy() override;
    // The empty text for either size; never asked by this adapter.
    std::optional<std::string> GetAdSize(BannerSize bannerSize) override;
    std::optional<orbel_sdk::BannerPosition> GetAdPosition(BannerPosition bannerPosition) override;

  private:
    void BannerShowCallBack();
    void BannerHideCallBack();
    void BannerClickCallBack();
    void BannerLoadErrorCallBack(const std::string& message);

    std::string placementID;
    std::shared_ptr<orbel_sdk::BannerDisplayOptions> bannerOptions;
    std::shared_ptr<orbel_sdk::BannerLoadOptions> bannerLoadOptions;
    BannerSize bannerSize = BannerSize::Banner;
    BannerPosition bannerPosition = BannerPosition::Top_Center;
    // What this adapter added to the two option objects, for HideAd to take back.
    ad_sim::Event<const std::string&>::Handle loadError;
    ad_sim::Event<>::Handle shown, hidden, clicked;
    Base::AdapterLife life;
};

}  // namespace Quillon::Adpater::OrbelAds
