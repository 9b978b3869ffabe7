#pragma once
// The full-screen interstitial contract. The mediation calls Initialize once, then LoadAd after every
// scene load, and ShowAd only on an adapter that has just answered isAdLoaded() with true.
#include <string>

#include "ads/adapters/AdReporting.h"
#include "ads/mediation/base/NetworkType.h"
#include "engine/core/registry.h"

namespace Quillon::Base {

class InterstitialBase : public engine::PlainClass, public AdReporting {
  public:
    static constexpr const char* ContractName = "InterstitialBase";

    virtual void Initialize(const std::string& id, const std::string& appId,
                            NetworkType::Consent consent) = 0;
    virtual void LoadAd() = 0;
    virtual void ShowAd() = 0;
    virtual bool isAdLoaded() = 0;
};

}  // namespace Quillon::Base
