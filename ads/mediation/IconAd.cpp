#include "ads/mediation/IconAd.h"

#include "ads/mediation/QuillonAdsMediation.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace Quillon {

void IconAd::on_enable() {
    ShowIconAd();
}

void IconAd::on_disable() {
    pending = false;
    HideIconAd();
}

// Every object of a scene is awake before any start(), so a mediation of the same scene exists now.
void IconAd::start() {
    if (!pending) return;
    pending = false;
    if (QuillonAdsMediation::Instance())
        ShowIconAd();
    else
        engine::log_warning("IconAd on '" + object().path() + "': there is no QuillonAdsMediation");
}

void IconAd::ShowIconAd() {
    if (auto* mediation = QuillonAdsMediation::Instance())
        mediation->ShowIconAd(&object(), SequenceIndex);
    else
        pending = true;
}

void IconAd::HideIconAd() {
    if (auto* mediation = QuillonAdsMediation::Instance()) mediation->HideIconAd(&object());
}

}  // namespace Quillon

ENGINE_COMPONENT(Quillon::IconAd, "IconAd") {
    t.field("SequenceIndex", &Quillon::IconAd::SequenceIndex)
        .doc("screen, by index in the ad configuration, whose icon ad settings it shows");
}
