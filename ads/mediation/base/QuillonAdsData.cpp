/*
 * Looks up the id and app id for an ad-type number in the configuration asset, and builds the
 * adapters' dotted namespace. Both lookups return an empty string when there is no asset or the
 * number has no entry, so callers cannot tell those two cases apart.
 */
#include "ads/mediation/base/QuillonAdsData.h"

#include "ads/mediation/base/AdSequence.h"

namespace Quillon::QuillonAdsData {

std::string AdapterNamespace(std::string_view network) {
    return std::string(_namespace) + "." + std::string(_namespaceAdapters) + "." + std::string(network);
}

std::string getId(int32_t adType) {
    const SO::AdSequence* asset = SO::AdSequence::Instance();
    if (!asset) return "";
    // Test mode: AdMob's published test units, and Audience Network placements in its test form.
    static const Base::AdmobIDs admobTest;
    // In test mode a placement 123_456 goes out as IMG_16_9_APP_INSTALL#123_456; otherwise the
    // prefix is empty and the placement is unchanged.
    const std::string anTest = asset->testMode ? "IMG_16_9_APP_INSTALL#" : "";
    const Base::AdIds& ids = asset->adIds;
    // Only AdMob's numbers are settled in this switch; 2, 12 and 22 fall out through default and
    // pick up their prefix in the one below.
    if (asset->testMode) {
        switch (adType) {
            case 0:
                return admobTest.Interstitial;
            case 10:
                return admobTest.RewardedVideo;
            case 20:
                return admobTest.Banner;
            case 30:
                return admobTest.Native;
            default:
                break;
        }
    }
    switch (adType) {
        case 0:
            return ids.admobIds.Interstitial;
        case 2:
            return anTest + ids.audienceNetworkIds.Interstitial;
        case 10:
            return ids.admobIds.RewardedVideo;
        case 12:
            return anTest + ids.audienceNetworkIds.RewardedVideo;
        case 20:
            return ids.admobIds.Banner;
        case 22:
            return anTest + ids.audienceNetworkIds.Banner;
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
