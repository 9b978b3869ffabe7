#pragma once
// The AdMob native ad: each load fills the game's layout (icon, AdChoices logo, headline, call to
// action) and shows it; a failed load leaves the layout as it was.
#include <memory>
#include <string>

#include "ads/adapters/AdapterLife.h"
#include "ads/adapters/NativeBase.h"
#include "engine/core/object.h"
#include "platform/sdk/admob/admob.h"

namespace Quillon::Adpater::Admob {

class AdmobNativeAd : public Base::NativeBase {
  public:
    using Consent = Base::NetworkType::Consent;

    void Initialize(const std::string& id, const std::string& appId, Consent consent) override;
    void LoadAd(engine::SceneObject* registerObject, engine::RawImage* adIcon, engine::RawImage* adChoices,
                engine::Text* adHeadline, engine::Text* adCallToAction) override;
    void HideAd() override;

  private:
    admob_sdk::AdRequest SetConsent(Consent consent) const;
    void AdmobNativeAdLoaded(const admob_sdk::UnifiedNativeAdEventArgs& args);
    void AdmobNativeAdFailed(const admob_sdk::AdFailedToLoadEventArgs& args);
    void AdmobNativeAdClicked();
    void AdmobNativeAdImpression();

    std::shared_ptr<admob_sdk::UnifiedNativeAd> nativeAd;
    // The UI elements may be destroyed with their scene between a load and its answer.
    engine::Ref<engine::RawImage> adIcon, adChoices;
    engine::Ref<engine::Text> adHeadline, adCallToAction;
    std::shared_ptr<admob_sdk::AdLoader> adLoader;
    engine::Ref<engine::SceneObject> registerObject;
    Consent Adconsent = Consent::Default;
    Base::AdapterLife life;
};

}  // namespace Quillon::Adpater::Admob
