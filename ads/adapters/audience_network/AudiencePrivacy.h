#pragma once
// Hands the privacy signals to the Audience Network SDK, once for each change of them.
namespace Quillon::Adpater::AudienceNetwork {

void ApplyPrivacyToSdk();

}  // namespace Quillon::Adpater::AudienceNetwork
