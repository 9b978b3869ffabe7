#pragma once
// The AdMob banner: every LoadAd makes a new banner view, shown when it has loaded. An earlier view
// still on screen or loading is hidden and destroyed first, so one HideAd always leaves none.
#include <memory>
#include <optional>
#include <string>

#include "ads/adapters/AdapterLife.h"
#include "ads/adapters/BannerBase.h"
#include "platform/sdk/admob/admob.h"

namespace Quillon::Adpater::Admob {

// Nothing for a size or position outside the enumerations: no banner is requested then.
class AdmobBanner
    : public Base::BannerBaseOf<std::optional<admob_sdk::AdSize>, std::optional<admob_sdk::AdPosition>> {
  public:
    using Consent = Base::NetworkType::Consent;
    using BannerSize = Base::NetworkType::BannerSize;
    using BannerPosition = Base::NetworkType::BannerPosition;

    void Initialize(const std::string& id, const std::string& appId, Consent consent) override;
    void LoadAd(BannerSize bannerSize, BannerPosition bannerPosition) override;
    void HideAd() override;
    std::optional<admob_sdk::AdSize> GetAdSize(BannerSize bannerSize) override;
    std::optional<admob_sdk::AdPosition> GetAdPosition(BannerPosition bannerPosition) override;

  private:
    admob_sdk::AdRequest SetConsent(Consent consent) const;
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const admob_sdk::AdFailedToLoadEventArgs& args);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();
    // Hides and destroys the view and detaches the handlers, once.
    void DropView();

    std::shared_ptr<admob_sdk::BannerView> bannerView;
    bool viewDropped = false;
    std::string ID;
    Consent Adconsent = Consent::Default;
    // The five handlers on bannerView, in the order they were subscribed, for HideAd to detach.
    struct Subscriptions {
        ad_sim::Event<>::Handle loaded;
        ad_sim::Event<const admob_sdk::AdFailedToLoadEventArgs&>::Handle failedToLoad;
        ad_sim::Event<>::Handle opening, closed, leavingApplication;
    } handlers;
    Base::AdapterLife life;
};

}  // namespace Quillon::Adpater::Admob
