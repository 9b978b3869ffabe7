/*
 * Loads AdMob native ads and draws them into layout elements supplied by the game. Initialize
 * builds one loader with its handlers, and each LoadAd stores the target elements and sends a
 * request through it. When the ad arrives, its textures and texts are copied into the stored
 * elements, these are registered with the ad, and the layout is activated. HideAd deactivates that
 * layout again.
 */
#include "ads/adapters/admob/AdmobNativeAd.h"

#include "ads/adapters/admob/AdmobConsent.h"
#include "ads/mediation/base/Logs.h"
#include "engine/ui/ui.h"

namespace Quillon::Adpater::Admob {

using Logger::Log;

namespace {

// Gives null for an empty Ref, so a layout may leave out an element and registration still has an
// argument to pass.
template <class T>
engine::SceneObject* ObjectOf(const engine::Ref<T>& element) {
    return element ? &element->object() : nullptr;
}

}  // namespace

void AdmobNativeAd::Initialize(const std::string& id, const std::string&, Consent consent) {
    admob_sdk::MobileAds::Initialize([](const admob_sdk::InitializationStatus&) {});
    Adconsent = consent;
    adLoader = admob_sdk::AdLoader::Builder(id).ForUnifiedNativeAd().Build();
    // Attached once, to the loader that all later loads share; attaching them in LoadAd would run
    // each handler several times per event.
    adLoader->OnUnifiedNativeAdLoaded +=
        life.bind([this](const admob_sdk::UnifiedNativeAdEventArgs& args) { AdmobNativeAdLoaded(args); });
    adLoader->OnAdFailedToLoad +=
        life.bind([this](const admob_sdk::AdFailedToLoadEventArgs& args) { AdmobNativeAdFailed(args); });
    adLoader->OnNativeAdClicked += life.bind([this] { AdmobNativeAdClicked(); });
    adLoader->OnNativeAdImpression += life.bind([this] { AdmobNativeAdImpression(); });
}

admob_sdk::AdRequest AdmobNativeAd::SetConsent(Consent consent) const {
    return RequestFor(consent);
}

void AdmobNativeAd::LoadAd(engine::SceneObject* layout, engine::RawImage* icon, engine::RawImage* choices,
                           engine::Text* headline, engine::Text* callToAction) {
    // Stored before the request, because the loaded handler fills whatever elements are stored
    // when the ad arrives. A second LoadAd made while the first is pending therefore sends that
    // first ad to the new layout too.
    registerObject = layout;
    adIcon = icon;
    adChoices = choices;
    adHeadline = headline;
    adCallToAction = callToAction;
    // Before Initialize there is no loader: the elements are kept, but nothing is requested or
    // reported.
    if (adLoader) {
        Report(Base::AdEvent::LoadRequested);
        adLoader->LoadAd(SetConsent(Adconsent));
    }
    Log("Loading Admob Native Ad");
}

void AdmobNativeAd::AdmobNativeAdLoaded(const admob_sdk::UnifiedNativeAdEventArgs& args) {
    Log("Admob Native Ad Loaded");
    nativeAd = args.nativeAd;
    if (!nativeAd) return;
    auto icon = nativeAd->GetIconTexture();
    auto choices = nativeAd->GetAdChoicesLogoTexture();
    const std::string headline = nativeAd->GetHeadlineText();
    const std::string callToAction = nativeAd->GetCallToActionText();
    if (adIcon) adIcon->texture = std::move(icon);
    if (adChoices) adChoices->texture = std::move(choices);
    if (adHeadline) adHeadline->text = headline;
    if (adCallToAction) adCallToAction->text = callToAction;
    // Registration tells the SDK which scene object displays which part of the ad, which it needs
    // to recognise clicks on them.
    nativeAd->RegisterIconImageObject(ObjectOf(adIcon));
    nativeAd->RegisterAdChoicesLogoObject(ObjectOf(adChoices));
    nativeAd->RegisterHeadlineTextObject(ObjectOf(adHeadline));
    nativeAd->RegisterCallToActionObject(ObjectOf(adCallToAction));
    // Activated last, so the layout appears with the new ad's content already in place.
    if (registerObject) registerObject->set_active(true);
    Log("Showing Admob Native Ad");
    Report(Base::AdEvent::Loaded);
    Report(Base::AdEvent::Shown);
}

void AdmobNativeAd::AdmobNativeAdFailed(const admob_sdk::AdFailedToLoadEventArgs& args) {
    Log("Admob Native Ad Failed to Load");
    Report(Base::AdEvent::LoadFailed, args.Message);
}

void AdmobNativeAd::AdmobNativeAdClicked() {
    Log("Admob Native Ad clicked");
    Report(Base::AdEvent::Clicked);
}

// Only logged, as Shown was already reported when the layout was activated.
void AdmobNativeAd::AdmobNativeAdImpression() {
    Log("Admob Native Ad Impression");
}

// Switches off the layout alone; the loader and the stored elements stay, and a later LoadAd can
// reuse the loader.
void AdmobNativeAd::HideAd() {
    if (registerObject) registerObject->set_active(false);
    Log("Hiding Admob Native Ad");
}

}  // namespace Quillon::Adpater::Admob

ENGINE_CLASS(Quillon::Adpater::Admob::AdmobNativeAd, "Quillon.Adpater.Admob.AdmobNativeAd");
