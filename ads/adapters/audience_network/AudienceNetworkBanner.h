#pragma once
// The Audience Network banner places its banner itself: a view of 50-unit height, at the top or the
// bottom edge, with the width of the configured size and an offset from the left edge worked out from
// the engine's screen width when the banner has loaded. A new LoadAd disposes of a view not yet
// hidden, so one HideAd always leaves none on screen.
#include <memory>
#include <string>

#include "ads/adapters/AdapterLife.h"
#include "ads/adapters/BannerBase.h"
#include "platform/sdk/audience_network/audience_network.h"

namespace Quillon::Adpater::AudienceNetwork {

// AudienceNetworkBanner::AdValue, the position mapping's result: where the banner goes and how wide
// it is. Declared ahead of the adapter, whose contract names it as a result type.
struct AudienceNetworkAdValue {
    audience_network_sdk::AdPosition pos = audience_network_sdk::AdPosition::CUSTOM;
    double width = 0;
    double xposition = 0;
};

class AudienceNetworkBanner : public Base::BannerBaseOf<double, AudienceNetworkAdValue> {
  public:
    using AdValue = AudienceNetworkAdValue;
    using BannerSize = Base::NetworkType::BannerSize;
    using BannerPosition = Base::NetworkType::BannerPosition;

    void Initialize(const std::string& id, const std::string& appId,
                    Base::NetworkType::Consent consent) override;
    void LoadAd(BannerSize bannerSize, BannerPosition bannerPosition) override;
    void HideAd() override;
    void ApplyPrivacy() override;
    // 320 for Banner, the SDK's screen width for SmartBanner, 0 for anything else.
    double GetAdSize(BannerSize bannerSize) override;
    // Uses the size of the last LoadAd and the engine's screen width of this moment.
    AdValue GetAdPosition(BannerPosition bannerPosition) override;

  private:
    void BannerLoaded();
    void BannerFailedToLoad(const std::string& error);
    void BannerImpressionLog();
    void BannerClicked();
    void Show(AdValue adValue);
    // Detaches the callbacks and disposes of the view, once.
    void DropView();

    std::string ID;
    std::shared_ptr<audience_network_sdk::AdView> adView;
    bool viewDropped = false;
    BannerSize bannerSize = BannerSize::Banner;
    BannerPosition bannerPosition = BannerPosition::Top_Center;
    // The four callbacks added to adView, for HideAd to take back.
    struct Callbacks {
        ad_sim::Event<>::Handle loaded;
        ad_sim::Event<const std::string&>::Handle failed;
        ad_sim::Event<>::Handle impression, clicked;
    } callbacks;
    Base::AdapterLife life;
};

}  // namespace Quillon::Adpater::AudienceNetwork
