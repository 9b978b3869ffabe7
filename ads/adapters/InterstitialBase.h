#pragma once
// The full-screen interstitial contract. The mediation calls Initialize once, then LoadAd after every
// scene load, and ShowAd only on an adapter that has just answered isAdLoaded() with true.
#include "ads/adapters/FullScreenBase.h"

namespace Quillon::Base {

class InterstitialBase : public FullScreenBase {
  public:
    static constexpr const char* ContractName = "InterstitialBase";
};

}  // namespace Quillon::Base
