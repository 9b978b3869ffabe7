/*
 * Starts the mediation when the component starts, or logs a warning with the object's path if
 * there is none.
 */
#include "ads/mediation/ads_start.h"

#include "ads/mediation/QuillonAdsMediation.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace Quillon {

void ads_start::start() {
    auto* mediation = QuillonAdsMediation::Instance();
    if (!mediation) {
        engine::log_warning("ads_start on '" + object().path() +
                            "': there is no QuillonAdsMediation to start");
        return;
    }
    // Consent is granted first, so that it precedes initialisation.
    mediation->GrantConsent();
    mediation->Initialize();
}

}  // namespace Quillon

ENGINE_COMPONENT(Quillon::ads_start, "ads_start") {}
