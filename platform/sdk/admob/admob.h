#pragma once
// The simulated AdMob SDK: banner views, interstitials, rewarded ads and native ads addressed by
// ad-unit id. Ad objects are reference types, as the game's adapters expect: make them with
// std::make_shared and the SDK keeps an object alive while one of its loads is pending or it is on
// screen, so an unreachable banner still loads, shows and reports. Every event reaches its listeners
// on the main thread through the engine's queue, never inside the call that caused it.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/sdk/common/event.h"
#include "platform/sdk/common/full_screen_object.h"

namespace engine {
class SceneObject;
class Sprite;
}  // namespace engine

namespace ad_sim {
enum class Outcome;
}  // namespace ad_sim

namespace admob_sdk {

using ad_sim::Event;

struct InitializationStatus {
    bool initialized = true;
};

class MobileAds {
  public:
    // Starts the SDK; the callback follows from the engine's queue. Calling it again is harmless.
    static void Initialize(std::function<void(const InitializationStatus&)> callback);
};

class AdRequest {
  public:
    class Builder {
      public:
        Builder& AddExtra(const std::string& key, const std::string& value);
        AdRequest Build() const;

      private:
        std::map<std::string, std::string> extras_;
    };
    const std::map<std::string, std::string>& Extras() const { return extras_; }

  private:
    std::map<std::string, std::string> extras_;
};

struct AdSize {
    int width = 320;
    int height = 50;
    bool full_width = false;  // as wide as the screen
    static const AdSize Banner;
    static const AdSize SmartBanner;
    static const AdSize MediumRectangle;
    // As wide as `width`, with the height that suits it (50 to 90).
    static AdSize Adaptive(int width);
    bool operator==(const AdSize&) const = default;
};
inline const AdSize AdSize::Banner{320, 50, false};
inline const AdSize AdSize::SmartBanner{0, 50, true};
inline const AdSize AdSize::MediumRectangle{300, 250, false};
inline AdSize AdSize::Adaptive(int width) {
    const int height = width * 50 / 320;
    return {width, height < 50 ? 50 : height > 90 ? 90 : height, false};
}

enum class AdPosition {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};

struct AdFailedToLoadEventArgs {
    std::string Message;
};
struct AdErrorEventArgs {
    std::string Message;
};
struct Reward {
    std::string Type;
    double Amount = 0;
};

// A banner appears once it has loaded, unless hidden; Show() and Hide() switch it, Destroy() takes it
// away for good (a destroyed view neither loads nor reports).
class BannerView : public std::enable_shared_from_this<BannerView> {
  public:
    BannerView(std::string adUnitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    Event<> OnAdLoaded;
    Event<const AdFailedToLoadEventArgs&> OnAdFailedToLoad;
    Event<> OnAdOpening;  // the player clicked the banner
    Event<> OnAdClosed;   // the player came back from the banner's page
    Event<> OnAdLeavingApplication;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void Destroy();

  private:
    void update_screen();
    std::string unit_;
    AdSize size_;
    AdPosition position_;
    bool loaded_ = false, hidden_ = false, destroyed_ = false;
    uint64_t shown_id_ = 0;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

namespace detail {

// What the interstitial and the rewarded ad have in common: one ad at a time, which a load makes
// ready and Show() uses up. Each kind names its events and says what they mean.
class FullScreenAd : public ad_sim::FullScreenObject {
  public:
    void LoadAd(const AdRequest& request);
    void Show();

  protected:
    FullScreenAd(const char* kind, const char* what, bool rewarded, std::string adUnitId);
    virtual void loaded() = 0;
    virtual void failed_to_load(const std::string& error) = 0;
    virtual void opening() = 0;
    virtual void clicked() {}
    virtual void finished(ad_sim::Outcome outcome, const std::string& text) = 0;
    // A Show() without a loaded ad.
    virtual void not_ready() = 0;
    // Runs fn on this object from the engine's queue, if it still exists then.
    void later(std::function<void(FullScreenAd&)> fn);
    void destroy();

  private:
    bool destroyed_ = false;
};

}  // namespace detail

class InterstitialAd : public detail::FullScreenAd {
  public:
    explicit InterstitialAd(std::string adUnitId);

    Event<> OnAdLoaded;
    Event<const AdFailedToLoadEventArgs&> OnAdFailedToLoad;
    Event<> OnAdOpening;
    Event<> OnAdClosed;
    Event<> OnAdLeavingApplication;

    // Show() without a loaded ad does nothing but warn. A destroyed interstitial loads no more.
    void Destroy();

  private:
    void loaded() override { OnAdLoaded.invoke(); }
    void failed_to_load(const std::string& error) override { OnAdFailedToLoad.invoke({error}); }
    void opening() override { OnAdOpening.invoke(); }
    void clicked() override { OnAdLeavingApplication.invoke(); }
    void finished(ad_sim::Outcome, const std::string&) override { OnAdClosed.invoke(); }
    void not_ready() override;
};

// The reward is reported when the video was watched to the end, before the close.
class RewardedAd : public detail::FullScreenAd {
  public:
    explicit RewardedAd(std::string adUnitId);

    Event<> OnAdLoaded;
    Event<const AdFailedToLoadEventArgs&> OnAdFailedToLoad;
    Event<> OnAdOpening;
    Event<const AdErrorEventArgs&> OnAdFailedToShow;  // also for a Show() without a loaded ad
    Event<const Reward&> OnUserEarnedReward;
    Event<> OnAdClosed;

  private:
    void loaded() override { OnAdLoaded.invoke(); }
    void failed_to_load(const std::string& error) override { OnAdFailedToLoad.invoke({error}); }
    void opening() override { OnAdOpening.invoke(); }
    void finished(ad_sim::Outcome outcome, const std::string& text) override;
    void not_ready() override;
};

class AdLoader;

// A loaded native ad: its assets, and the scene objects the game draws them into.
class UnifiedNativeAd {
  public:
    std::shared_ptr<engine::Sprite> GetIconTexture() const;
    std::shared_ptr<engine::Sprite> GetAdChoicesLogoTexture() const;
    std::string GetHeadlineText() const;
    std::string GetCallToActionText() const;
    // Tell the SDK which object shows each asset; false for a null object. The first registration
    // counts the impression.
    bool RegisterIconImageObject(engine::SceneObject* object);
    bool RegisterAdChoicesLogoObject(engine::SceneObject* object);
    bool RegisterHeadlineTextObject(engine::SceneObject* object);
    bool RegisterCallToActionObject(engine::SceneObject* object);

    // Made by the loader.
    UnifiedNativeAd(std::weak_ptr<AdLoader> loader, std::string unit);
    ~UnifiedNativeAd();
    UnifiedNativeAd(const UnifiedNativeAd&) = delete;
    UnifiedNativeAd& operator=(const UnifiedNativeAd&) = delete;

  private:
    bool register_object(const char* asset, engine::SceneObject* object);
    std::weak_ptr<AdLoader> loader_;
    std::string unit_;
    std::shared_ptr<engine::Sprite> icon_, choices_;
    uint64_t shown_id_ = 0;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

struct UnifiedNativeAdEventArgs {
    std::shared_ptr<UnifiedNativeAd> nativeAd;
};

class AdLoader : public std::enable_shared_from_this<AdLoader> {
  public:
    class Builder {
      public:
        explicit Builder(std::string adUnitId);
        Builder& ForUnifiedNativeAd();
        std::shared_ptr<AdLoader> Build() const;

      private:
        std::string unit_;
        bool unified_ = false;
    };

    AdLoader(std::string adUnitId, bool unifiedNative);
    ~AdLoader();
    AdLoader(const AdLoader&) = delete;
    AdLoader& operator=(const AdLoader&) = delete;

    Event<const UnifiedNativeAdEventArgs&> OnUnifiedNativeAdLoaded;
    Event<const AdFailedToLoadEventArgs&> OnAdFailedToLoad;
    Event<> OnNativeAdClicked;
    Event<> OnNativeAdImpression;

    void LoadAd(const AdRequest& request);

  private:
    std::string unit_;
    bool unified_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace admob_sdk
