#pragma once
// What the interstitial and rewarded-video contracts share: an adapter initialised once with its
// network's ids and the consent, then loaded, asked whether it is ready, and shown.
#include <string>

#include "ads/adapters/AdReporting.h"
#include "ads/mediation/base/NetworkType.h"
#include "engine/core/registry.h"

namespace Quillon::Base {

class FullScreenBase : public engine::PlainClass, public AdReporting {
  public:
    virtual void Initialize(const std::string& id, const std::string& appId,
                            NetworkType::Consent consent) = 0;
    virtual void LoadAd() = 0;
    virtual void ShowAd() = 0;
    virtual bool isAdLoaded() = 0;
};

}  // namespace Quillon::Base
