/*
 * Translates the mediation's privacy signals into the SDK's static settings, skipping the work
 * when nothing has changed.
 */
#include "ads/adapters/audience_network/AudiencePrivacy.h"

#include "ads/adapters/Privacy.h"
#include "platform/sdk/audience_network/audience_network.h"

namespace Quillon::Adpater::AudienceNetwork {

void ApplyPrivacyToSdk() {
    // One mark shared by all the adapters that call this, matching settings that are global to the
    // SDK.
    static int64_t applied = 0;
    if (!Base::PrivacyChangedSince(applied)) return;
    const Base::PrivacySignals& p = Base::Privacy().signals;
    using audience_network_sdk::AdSettings;
    AdSettings::SetMixedAudience(p.childDirected || p.underAgeOfConsent);
    // The empty list is sent too, so the setting is written whichever way the choice went.
    AdSettings::SetDataProcessingOptions(p.OptedOutOfSale() ? std::vector<std::string>{"LDU"}
                                                            : std::vector<std::string>{});
    AdSettings::SetConsentString(p.tcfString);
}

}  // namespace Quillon::Adpater::AudienceNetwork
