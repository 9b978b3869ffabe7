#pragma once
// The adapter registry: one instance of every adapter class built into the program, filed under its
// ad-type number. The mediation reaches adapters only through these numbers.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ads/adapters/BannerBase.h"
#include "ads/adapters/InterstitialBase.h"
#include "ads/adapters/NativeBase.h"
#include "ads/adapters/Privacy.h"
#include "ads/adapters/RewardedBase.h"
#include "ads/mediation/base/NetworkType.h"
#include "ads/mediation/base/QuillonAdsData.h"
#include "engine/core/registry.h"

namespace Quillon::Base {

// What a lookup found: the adapter, nothing (no adapter for the number), or a failure (an adapter of
// another format), which has been logged and ends the operation that asked.
template <class T1>
struct AdNetwork {
    std::shared_ptr<T1> adapter;
    bool failed = false;
};

// Whether InitializeAd initialised the adapter; `failed` as for AdNetwork.
struct AdInitialization {
    bool initialized = false;
    bool failed = false;
    explicit operator bool() const { return initialized; }
};

class NetworkInitialization {
  public:
    static constexpr int interstitialID = 0;
    static constexpr int rewardedVideoID = 1;
    static constexpr int bannerID = 2;
    static constexpr int nativeID = 3;

    // Ad-type number to adapter (null where the class is not built in). Entries are added, never
    // replaced; the registry owns the adapters for the life of the process.
    using Networks = std::map<int32_t, std::shared_ptr<engine::PlainClass>>;
    static Networks& dictionaryNetworks();

    template <class T1, class T>
    static AdNetwork<T1> GetAdNetwork(T networkName) {
        return Find<T1>(static_cast<int32_t>(networkName));
    }

    // Initialises the adapter of `adType` for the format `uIdentifier` with `consent`, once per list:
    // false for a number already in `initializedAds`, without an adapter, or for an unknown format.
    template <class T>
    static AdInitialization InitializeAd(T adType, std::vector<int32_t>& initializedAds, int uIdentifier,
                                         NetworkType::Consent consent) {
        return InitializeAdNumber(static_cast<int32_t>(adType), initializedAds, uIdentifier, consent);
    }

    // Empties the registry and forgets the privacy signals, so that a test or tool starts again.
    static void Clear() {
        dictionaryNetworks().clear();
        ResetPrivacy();
    }

  private:
    template <class T1>
    static AdNetwork<T1> Find(int32_t number);
    static AdInitialization InitializeAdNumber(int32_t number, std::vector<int32_t>& initializedAds,
                                               int uIdentifier, NetworkType::Consent consent);
    static void ReportWrongContract(int32_t number, const char* contract);
};

template <class T1>
AdNetwork<T1> NetworkInitialization::Find(int32_t number) {
    const auto& networks = dictionaryNetworks();
    auto it = networks.find(number);
    if (it == networks.end() || !it->second) return {};
    AdNetwork<T1> out;
    out.adapter = std::dynamic_pointer_cast<T1>(it->second);
    if (!out.adapter) {
        out.failed = true;
        ReportWrongContract(number, T1::ContractName);
    }
    return out;
}

}  // namespace Quillon::Base

namespace Quillon::QuillonAdsData {

// Fills the registry with every adapter class built in, logs "InitializeAdNetworks Initialized" and
// calls OnComplete before returning. False (logged, nothing added, OnComplete not called) when the
// registry has been filled before, or when a class is not of its contract.
bool InitializeAdNetworks(const std::function<void()>& OnComplete);

// Whether the adapter class of an ad-type number is built into this program.
bool AdapterBuiltIn(int32_t adType);

}  // namespace Quillon::QuillonAdsData
