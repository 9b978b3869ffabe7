/*
 * Ties a native ad's lifetime to a UI object: enabling the object requests the ad for
 * SequenceIndex, disabling it hides the ad. Without a mediation both handlers do nothing.
 */
#include "ads/mediation/NativeAdArea.h"

#include "ads/mediation/QuillonAdsMediation.h"
#include "engine/core/registry.h"
#include "engine/ui/ui.h"

namespace Quillon {

void NativeAdArea::on_enable() {
    // There is no later retry, so a request made before a mediation exists is repeated only when
    // the object is next enabled.
    if (auto* mediation = QuillonAdsMediation::Instance())
        mediation->ShowNativeAd(SequenceIndex, registerObject.get(), adIcon.get(), adChoices.get(),
                                adHeadline.get(), adCallToAction.get());
}

void NativeAdArea::on_disable() {
    // No screen is passed, since the mediation remembers just the last native network it asked.
    if (auto* mediation = QuillonAdsMediation::Instance()) mediation->HideNativeAd();
}

}  // namespace Quillon

ENGINE_COMPONENT(Quillon::NativeAdArea, "NativeAdArea") {
    using Quillon::NativeAdArea;
    t.field("SequenceIndex", &NativeAdArea::SequenceIndex)
        .doc("screen, by index in the ad configuration, whose native ad it asks for");
    t.field("registerObject", &NativeAdArea::registerObject)
        .doc("object the ad's network turns on once it has filled the elements");
    t.field("adIcon", &NativeAdArea::adIcon).doc("image the ad's icon is drawn in");
    t.field("adChoices", &NativeAdArea::adChoices).doc("image the network's ad-choices mark is drawn in");
    t.field("adHeadline", &NativeAdArea::adHeadline).doc("text the ad's headline is written in");
    t.field("adCallToAction", &NativeAdArea::adCallToAction)
        .doc("text the ad's call to action is written in");
}
