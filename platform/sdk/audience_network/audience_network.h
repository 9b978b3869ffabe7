#pragma once
// The simulated Audience Network SDK: banner views, interstitials and rewarded videos addressed by
// placement id. Ad objects are reference types: make them with std::make_shared and the SDK keeps an
// object alive while one of its loads is pending or it is on screen. Callback properties are event
// lists: set() replaces, add()/+= adds, remove()/-= takes one back. Every callback reaches its
// listeners on the main thread through the engine's queue, never inside the call that caused it.
// The SDK's units are screen pixels.
#include <memory>
#include <string>
#include <vector>

#include "platform/sdk/common/event.h"
#include "platform/sdk/common/full_screen_object.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace ad_sim {
enum class Outcome;
}  // namespace ad_sim

namespace audience_network_sdk {

using ad_sim::Event;

class AudienceNetworkAds {
  public:
    static bool IsInitialized();
    static void Initialize();
};

// Privacy settings for every later request.
class AdSettings {
  public:
    static void SetMixedAudience(bool mixedAudience);  // true: the app may be used by children
    // {"LDU"} limits data use (a US player who opted out of the sale of data); {} lifts it.
    static void SetDataProcessingOptions(const std::vector<std::string>& options);
    static void SetConsentString(const std::string& tcfString);
};

class AdUtility {
  public:
    static double Width();  // the screen width in the SDK's units
};

enum class AdSize { BANNER_HEIGHT_50, BANNER_HEIGHT_90, RECTANGLE_HEIGHT_250 };
enum class AdPosition { CUSTOM = 0, TOP = 1, BOTTOM = 2 };

// The banner height of a view size: 50, 90 or 250.
double height_of(AdSize size);

class AdView : public std::enable_shared_from_this<AdView> {
  public:
    AdView(std::string placementId, AdSize size);
    ~AdView();
    AdView(const AdView&) = delete;
    AdView& operator=(const AdView&) = delete;

    void Register(engine::SceneObject* object);

    Event<> AdViewDidLoad;
    Event<const std::string&> AdViewDidFailWithError;
    Event<> AdViewWillLogImpression;
    Event<> AdViewDidClick;

    void LoadAd();
    // Puts the loaded banner on screen: at the top edge for TOP, the bottom edge for BOTTOM, and at
    // the top with a warning for CUSTOM; false (and a warning) before it has loaded.
    bool ShowAd(AdPosition position, double width, double xposition);
    void Dispose();

  private:
    std::string placement_;
    AdSize size_;
    bool loaded_ = false, disposed_ = false, impression_logged_ = false;
    uint64_t shown_id_ = 0;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

namespace detail {

// What the interstitial and the rewarded video have in common: a placement that is loaded, then
// shown once per load. Each kind names its events and says what they mean.
class FullScreenAd : public ad_sim::FullScreenObject {
  public:
    void Register(engine::SceneObject* object);
    void LoadAd();
    bool Show();  // false without a loaded ad

  protected:
    FullScreenAd(const char* kind, const char* what, bool rewarded, std::string placementId);
    virtual void loaded() = 0;
    virtual void failed(const std::string& error) = 0;
    virtual void impression() = 0;
    virtual void clicked() = 0;
    virtual void finished(ad_sim::Outcome outcome) = 0;
};

}  // namespace detail

class InterstitialAd : public detail::FullScreenAd {
  public:
    explicit InterstitialAd(std::string placementId);

    Event<> InterstitialAdDidLoad;
    Event<const std::string&> InterstitialAdDidFailWithError;
    Event<> InterstitialAdWillLogImpression;
    Event<> InterstitialAdDidClick;
    Event<> InterstitialAdDidClose;

  private:
    void loaded() override { InterstitialAdDidLoad.invoke(); }
    void failed(const std::string& error) override { InterstitialAdDidFailWithError.invoke(error); }
    void impression() override { InterstitialAdWillLogImpression.invoke(); }
    void clicked() override { InterstitialAdDidClick.invoke(); }
    void finished(ad_sim::Outcome) override { InterstitialAdDidClose.invoke(); }
};

// DidSucceed follows a video watched to the end, before DidClose; a video closed early reports only
// the close.
class RewardedVideoAd : public detail::FullScreenAd {
  public:
    explicit RewardedVideoAd(std::string placementId);

    Event<> RewardedVideoAdDidLoad;
    Event<const std::string&> RewardedVideoAdDidFailWithError;
    Event<> RewardedVideoAdWillLogImpression;
    Event<> RewardedVideoAdDidClick;
    Event<> RewardedVideoAdDidSucceed;
    Event<> RewardedVideoAdDidFail;
    Event<> RewardedVideoAdDidClose;

  private:
    void loaded() override { RewardedVideoAdDidLoad.invoke(); }
    void failed(const std::string& error) override { RewardedVideoAdDidFailWithError.invoke(error); }
    void impression() override { RewardedVideoAdWillLogImpression.invoke(); }
    void clicked() override { RewardedVideoAdDidClick.invoke(); }
    void finished(ad_sim::Outcome outcome) override;
};

}  // namespace audience_network_sdk
