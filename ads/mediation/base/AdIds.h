#pragma once
// The networks' ad-unit and placement ids, held by the ad-configuration asset.
#include <string>

namespace Quillon::Base {

// AdMob's published test ad units until real ones are set in the asset.
struct AdmobIDs {
    std::string Interstitial = "ca-app-pub-3940256099942544/1033173712";
    std::string Banner = "ca-app-pub-3940256099942544/6300978111";
    std::string RewardedVideo = "ca-app-pub-3940256099942544/5224354917";
    std::string Native = "ca-app-pub-3940256099942544/2247696110";
};

// Placement ids are the game's id on the network, an underscore and the placement's own number.
struct AudienceNetworkIDs {
    std::string Interstitial = "2718281828459045_3141592653589793";
    std::string Banner = "2718281828459045_1618033988749894";
    std::string RewardedVideo = "2718281828459045_1414213562373095";
};

// The Orbel adapters read their placement ids from here themselves.
struct OrbelAdsIDs {
    std::string AppId = "4815162";
    std::string InterstitialPlacementID = "video";
    std::string BannerPlacementID = "banner";
    std::string RewardedPlacementID = "rewardedVideo";
};

struct AdIds {
    AdmobIDs admobIds;
    AudienceNetworkIDs audienceNetworkIds;
    OrbelAdsIDs orbelAdsIds;
};

}  // namespace Quillon::Base
