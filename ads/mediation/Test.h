#pragma once
// The developer's ad test panel: its operations are bound to the panel's buttons.
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/scene_object.h"

namespace Quillon {

class QuillonAdsMediation;

class Test : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> rewardedButton;  // shown while a rewarded video is ready
    engine::Ref<engine::SceneObject> iconAd;          // carries an IconAd widget
    engine::Ref<engine::SceneObject> nativeAd;        // the native-ad area

    void start() override;

    void GrantConsent();
    void RevokeConsent();
    void InitializeQuillon();
    // Picks the screen the show buttons use; hides the banner, icon and native areas and reloads ads.
    void UpdateSequenceID(int index);
    void ShowAds();
    void LoadAds();
    void ShowRewardedAds();
    void ShowBanner();
    void ShowIconAd();
    void ShowNativeAd();
    // Opens the mediation debugger panel (windowed runs; F9 toggles it anywhere).
    void OpenDebugger();

    static void describe(engine::ComponentBuilder<Test>& t);

  private:
    void HideBanner();
    void HideIconAd();
    void HideNativeAd();
    void OnRewardedAdLoaded();
    void OnRewardedCompleted();
    // The mediation, or null after logging that there is none.
    QuillonAdsMediation* mediation() const;

    int SequenceID = 0;
};

}  // namespace Quillon
