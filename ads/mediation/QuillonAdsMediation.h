#pragma once
// The mediation's facade: the one component game screens talk to. Reach it through
// QuillonAdsMediation::Instance(), which is null until a mediation exists.
#include <functional>
#include <memory>
#include <vector>

#include "ads/adapters/BannerBase.h"
#include "ads/adapters/NativeBase.h"
#include "ads/adapters/RewardedBase.h"
#include "ads/mediation/base/NetworkType.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace engine {
class Button;
class RawImage;
struct SceneInfo;
class Text;
}  // namespace engine

namespace Quillon {

class QuillonAdsMediation : public engine::Behaviour {
  public:
    // The class-wide Instance is a function rather than a field: it is kept as a Ref, so a
    // mediation whose object has been destroyed reads as null, never as a dangling pointer.
    static QuillonAdsMediation* Instance();

    // Raised when any rewarded adapter reports a loaded ad, and when a reward has been earned.
    Base::RewardedBase::AdLoaded OnRewardedAdLoaded;
    Base::RewardedBase::AdCompleted OnRewardedAdCompleted;

    // Consent is read only when adapters are initialised; a later change reaches none of them.
    void GrantConsent();
    void RevokeConsent();
    void Initialize();
    // Asks every initialised interstitial, then rewarded adapter for an ad.
    void LoadAds();

    int SceneId() const { return sceneId; }
    bool ShowingBanner() const { return isShowingBanner; }
    bool IsInitialized() const { return isInitialized; }

    // Screen identifiers are positions in the ad configuration's screen list.
    void ShowInterstitialAd(int sceneId);
    void ShowRewardedAd(int sceneId);
    void ShowBanner(int sceneId);
    void HideBanner();
    void ShowIconAd(engine::SceneObject* _icon, int sceneId);
    void HideIconAd(engine::SceneObject* _icon);
    void ShowNativeAd(int sceneId, engine::SceneObject* registerObject, engine::RawImage* adIcon,
                      engine::RawImage* adChoices, engine::Text* adHeadline, engine::Text* adCallToAction);
    void HideNativeAd();

    void awake() override;

  private:
    void DefaultConsent();
    // These two return false when a failure has ended the initialisation.
    bool InitQuillon();
    bool InitializeAds(const std::function<void()>& OnCompleteInitialization);
    // The hideAds check, the initialisation check and the screen bounds, in that order.
    const Base::NetworkType::SceneSequence* EntryChecks(int sceneId) const;
    template <class Contract, class Record>
    void ShowFirstReady(const Record& record);
    void OnSceneLoaded(const engine::SceneInfo& arg0);
    void OnAdLoaded();
    void OnAdCompleted();

    std::vector<int32_t> initializedInterstitialAds;
    std::vector<int32_t> initializedRewardedAds;
    std::vector<int32_t> initializedBannerAds;
    std::vector<int32_t> initializedNativeAds;
    int32_t sceneId = 0;
    bool isInitialized = false;
    // The registry owns the adapters; these only watch them.
    std::weak_ptr<Base::BannerBase> bannerAdNetwork;
    bool isShowingBanner = false;
    std::weak_ptr<Base::NativeBase> nativeAdNetwork;
    // Buttons that already open the icon ad's link, so a click opens it once however often it is shown.
    std::vector<engine::Ref<engine::Button>> iconButtons;
};

}  // namespace Quillon
