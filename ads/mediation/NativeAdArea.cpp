/*
 * Ties a native ad to the active state of its object: enabling asks the mediation to show the ad
 * in the referenced elements, and disabling asks it to hide the ad. Without a mediation both do
 * nothing, and the request is not kept for later.
 */
#include "ads/mediation/NativeAdArea.h"

#include "ads/mediation/QuillonAdsMediation.h"
#include "engine/core/registry.h"
#include "engine/ui/ui.h"

namespace Quillon {

void NativeAdArea::on_enable() {
    if (auto* mediation = QuillonAdsMediation::Instance())
        mediation->ShowNativeAd(SequenceIndex, registerObject.get(), adIcon.get(), adChoices.get(),
                                adHeadline.get(), adCallToAction.get());
}

void NativeAdArea::on_disable() {
    if (auto* mediation = QuillonAdsMediation::Instance()) mediation->HideNativeAd();
}

}  // namespace Quillon

ENGINE_COMPONENT(Quillon::NativeAdArea, "NativeAdArea") {
    using Quillon::NativeAdArea;
    t.field("SequenceIndex", &NativeAdArea::SequenceIndex);
    t.field("registerObject", &NativeAdArea::registerObject);
    t.field("adIcon", &NativeAdArea::adIcon);
    t.field("adChoices", &NativeAdArea::adChoices);
    t.field("adHeadline", &NativeAdArea::adHeadline);
    t.field("adCallToAction", &NativeAdArea::adCallToAction);
}
