#pragma once
// Each network's banner size and position values, and the arithmetic that places an Audience Network
// banner. The adapters return these from their GetAdSize and GetAdPosition.
#include <optional>
#include <string>

#include "ads/mediation/base/NetworkType.h"

namespace Quillon::Base {

// AdMob: the SDK's size objects and its AdPosition numbers.
enum class AdmobAdSize { Banner, SmartBanner, MediumRectangle, Adaptive };
enum class AdmobAdPosition {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5
};
// Nothing for a value outside the enumeration: no banner is requested then.
std::optional<AdmobAdSize> AdmobAdSizeOf(NetworkType::BannerSize bannerSize);
std::optional<AdmobAdPosition> AdmobAdPositionOf(NetworkType::BannerPosition bannerPosition);

// Orbel: the SDK's banner positions (centre is never used). Its banner request carries no size.
enum class OrbelBannerPosition {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    BottomLeft = 3,
    BottomCenter = 4,
    BottomRight = 5,
    Center = 6
};
std::optional<std::string> OrbelAdSizeOf(NetworkType::BannerSize bannerSize);
std::optional<OrbelBannerPosition> OrbelBannerPositionOf(NetworkType::BannerPosition bannerPosition);

// Audience Network: a banner width, and a placement of vertical position, width and horizontal offset.
enum class AudienceNetworkAdPosition { CUSTOM, TOP, BOTTOM };
struct AudienceNetworkPlacement {
    AudienceNetworkAdPosition pos = AudienceNetworkAdPosition::CUSTOM;
    float width = 0;
    float xposition = 0;
};
inline constexpr float kAudienceNetworkBannerWidth = 320;
inline constexpr float kAudienceNetworkMrecWidth = 300;
// 320 for Banner, the SDK's screen width for SmartBanner, 0 for anything else.
float AudienceNetworkAdSizeOf(NetworkType::BannerSize bannerSize, float sdkScreenWidth);
// `width` is the adapter's size of its last request; only a 320-wide banner is offset from the left.
// Any other position is CUSTOM with width 0 and offset 0.
AudienceNetworkPlacement AudienceNetworkPlacementOf(NetworkType::BannerPosition bannerPosition, float width,
                                                    int screenWidthPixels);

}  // namespace Quillon::Base
