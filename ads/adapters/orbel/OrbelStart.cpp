/*
 * Relies on the SDK's own initialised flag rather than a second one kept here, and looks the ids
 * up in the ad configuration at each call.
 */
#include "ads/adapters/orbel/OrbelStart.h"

#include "ads/mediation/base/AdSequence.h"
#include "ads/mediation/base/Logs.h"
#include "platform/sdk/orbel/orbel.h"

namespace Quillon::Adpater::OrbelAds {

void StartOnce(const std::string& appId, Base::NetworkType::Consent consent) {
    using Consent = Base::NetworkType::Consent;
    if (orbel_sdk::OrbelAds::IsInitialized()) return;
    orbel_sdk::OrbelAds::Initialize(appId);
    // Any other value sends nothing: "false" would state a refusal that was never given.
    if (consent != Consent::Granted && consent != Consent::Revoked) return;
    orbel_sdk::Metadata gdpr("gdpr");
    gdpr.Set("consent", consent == Consent::Granted ? "true" : "false");
    orbel_sdk::OrbelAds::SetMetadata(gdpr);
}

Base::OrbelAdsIDs ConfiguredIds() {
    const SO::AdSequence* asset = SO::AdSequence::Instance();
    if (!asset) return {"", "", "", ""};
    return asset->adIds.orbelAdsIds;
}

}  // namespace Quillon::Adpater::OrbelAds
