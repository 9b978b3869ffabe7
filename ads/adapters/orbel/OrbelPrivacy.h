#pragma once
// Hands the privacy signals to the Orbel SDK as metadata, once for each change of them.
namespace Quillon::Adpater::OrbelAds {

void ApplyPrivacyToSdk();

}  // namespace Quillon::Adpater::OrbelAds
