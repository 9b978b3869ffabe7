#include "ads/mediation/base/QuillonAdsData.h"

#include "ads/mediation/base/AdSequence.h"

namespace Quillon::QuillonAdsData {

std::string AdapterNamespace(std::string_view network) {
    return std::string(_namespace) + "." + std::string(_namespaceAdapters) + "." + std::string(network);
}

std::string getId(int32_t adType) {
    const SO::AdSequence* asset = SO::AdSequence::Instance();
    if (!asset) return "";
    const Base::AdIds& ids = asset->adIds;
    switch (adType) {
        case 0:
            return ids.admobIds.Interstitial;
        case 2:
            return ids.audienceNetworkIds.Interstitial;
        case 10:
            return ids.admobIds.RewardedVideo;
        case 12:
            return ids.audienceNetworkIds.RewardedVideo;
        case 20:
            return ids.admobIds.Banner;
        case 22:
            return ids.audienceNetworkIds.Banner;
        case 30:
            return ids.admobIds.Native;
        default:
            return "";
    }
}

std::string getAppId(int32_t adType) {
    const SO::AdSequence* asset = SO::AdSequence::Instance();
    if (!asset) return "";
    switch (adType) {
        case 1:
        case 11:
        case 21:
            return asset->adIds.orbelAdsIds.AppId;
        default:
            return "";
    }
}

}  // namespace Quillon::QuillonAdsData
