#pragma once
// What the three Orbel adapters share. The SDK is one process-wide service: the first Orbel adapter to
// initialise starts it and hands it the consent; the others find it running and pass nothing.
#include "ads/mediation/base/AdIds.h"
#include "ads/mediation/base/NetworkType.h"

namespace Quillon::Adpater::OrbelAds {

// Hands the consent to the SDK as "gdpr" metadata; a default consent sends none.
void SendConsent(Base::NetworkType::Consent consent);
// The Orbel ids of the ad configuration as it is now (empty ones when there is none).
Base::OrbelAdsIDs ConfiguredIds();

}  // namespace Quillon::Adpater::OrbelAds
