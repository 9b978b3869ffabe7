/*
 * Translates the game's consent into SDK metadata and reads the Orbel ids from the ad
 * configuration asset, for the Orbel adapters to call while they initialise.
 */
#include "ads/adapters/orbel/OrbelStart.h"

#include "ads/mediation/base/AdSequence.h"
#include "platform/sdk/orbel/orbel.h"

namespace Quillon::Adpater::OrbelAds {

void SendConsent(Base::NetworkType::Consent consent) {
    using Consent = Base::NetworkType::Consent;
    // Only an explicit answer is sent: Granted becomes "true", Revoked "false".
    if (consent != Consent::Granted && consent != Consent::Revoked) return;
    orbel_sdk::Metadata gdpr("gdpr");
    gdpr.Set("consent", consent == Consent::Granted ? "true" : "false");
    orbel_sdk::OrbelAds::SetMetadata(gdpr);
}

Base::OrbelAdsIDs ConfiguredIds() {
    const SO::AdSequence* asset = SO::AdSequence::Instance();
    // Returns four empty ids, so callers need no null check.
    if (!asset) return {"", "", "", ""};
    return asset->adIds.orbelAdsIds;
}

}  // namespace Quillon::Adpater::OrbelAds
