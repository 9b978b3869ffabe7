#pragma once
// What the three Orbel adapters share. The SDK is one process-wide service: the first Orbel adapter to
// initialise starts it and hands it the consent; the others find it running and pass nothing.
#include <string>

#include "ads/mediation/base/AdIds.h"
#include "ads/mediation/base/Logs.h"
#include "ads/mediation/base/NetworkType.h"

namespace Quillon::Adpater::OrbelAds {

// Starts the SDK unless it runs already, and hands it the consent as "gdpr" metadata (a default
// consent sends none).
void StartOnce(const std::string& appId, Base::NetworkType::Consent consent);
using Logger::Log;
// The Orbel ids of the ad configuration as it is now (empty ones when there is none).
Base::OrbelAdsIDs ConfiguredIds();

}  // namespace Quillon::Adpater::OrbelAds
