/*
 * Translates the mediation's banner sizes and positions into the values each network's SDK takes,
 * by pure functions that share no state. The AdMob and Orbel mappings answer with an empty
 * optional where the network has no match, and the caller must test for that before it builds a
 * request. The Audience Network needs two steps: the size gives a width, and that width then
 * decides the horizontal offset of the placement.
 */
#include "ads/adapters/BannerMappings.h"

namespace Quillon::Base {

using Position = NetworkType::BannerPosition;
using Size = NetworkType::BannerSize;

std::optional<AdmobAdSize> AdmobAdSizeOf(Size bannerSize) {
    switch (bannerSize) {
        case Size::Banner:
            return AdmobAdSize::Banner;
        case Size::SmartBanner:
            return AdmobAdSize::SmartBanner;
        case Size::MREC:
            return AdmobAdSize::MediumRectangle;
        case Size::Adaptive:
            return AdmobAdSize::Adaptive;
    }
    // Reached only by a number cast to the enumeration from outside it, since each named size
    // returns above.
    return std::nullopt;
}

std::optional<AdmobAdPosition> AdmobAdPositionOf(Position bannerPosition) {
    switch (bannerPosition) {
        case Position::Top_Center:
            return AdmobAdPosition::Top;
        case Position::Top_Right:
            return AdmobAdPosition::TopRight;
        case Position::Top_Left:
            return AdmobAdPosition::TopLeft;
        case Position::Bottom_Center:
            return AdmobAdPosition::Bottom;
        case Position::Bottom_Right:
            return AdmobAdPosition::BottomRight;
        case Position::Bottom_Left:
            return AdmobAdPosition::BottomLeft;
    }
    return std::nullopt;
}

// The optional itself is the answer: engaged for a size Orbel can serve, empty for one it cannot.
// Test it with has_value(), as the string inside names no size.
std::optional<std::string> OrbelAdSizeOf(Size bannerSize) {
    switch (bannerSize) {
        case Size::Banner:
        case Size::SmartBanner:
        case Size::Adaptive:
            return std::string();
        case Size::MREC:
            break;  // Orbel has no medium rectangle
    }
    return std::nullopt;
}

std::optional<OrbelBannerPosition> OrbelBannerPositionOf(Position bannerPosition) {
    switch (bannerPosition) {
        case Position::Top_Center:
            return OrbelBannerPosition::TopCenter;
        case Position::Top_Right:
            return OrbelBannerPosition::TopRight;
        case Position::Top_Left:
            return OrbelBannerPosition::TopLeft;
        case Position::Bottom_Center:
            return OrbelBannerPosition::BottomCenter;
        case Position::Bottom_Right:
            return OrbelBannerPosition::BottomRight;
        case Position::Bottom_Left:
            return OrbelBannerPosition::BottomLeft;
    }
    return std::nullopt;
}

// Adaptive gets the full screen width just as SmartBanner does, which leaves 0 for values outside
// the enumeration.
float AudienceNetworkAdSizeOf(Size bannerSize, float sdkScreenWidth) {
    switch (bannerSize) {
        case Size::Banner:
            return kAudienceNetworkBannerWidth;
        case Size::SmartBanner:
        case Size::Adaptive:
            return sdkScreenWidth;
        case Size::MREC:
            return kAudienceNetworkMrecWidth;
    }
    return 0;
}

AudienceNetworkPlacement AudienceNetworkPlacementOf(Position bannerPosition, float width,
                                                    int screenWidthPixels) {
    AudienceNetworkPlacement p;
    // Exact comparison works because 320 has an exact float form and the width arrives as the
    // constant itself, not as a computed value.
    const bool fixedWidth = width == kAudienceNetworkBannerWidth;
    const int half = screenWidthPixels / 2;  // integer halving, truncating
    switch (bannerPosition) {
        case Position::Top_Left:
        case Position::Bottom_Left:
            p.xposition = 0;
            break;
        case Position::Top_Center:
        case Position::Bottom_Center:
            // On a screen 1920 pixels wide, half is 960, so a centred banner starts at 640 - 160 =
            // 480 and a right one at 640. An odd width of 1081 halves to 540 and gives 60 and 220.
            p.xposition = fixedWidth ? static_cast<float>(half - 320) - 160.0f : 0;
            break;
        case Position::Top_Right:
        case Position::Bottom_Right:
            p.xposition = fixedWidth ? static_cast<float>(half - 320) : 0;
            break;
        // Leaves before the second switch, whose default would turn an unknown position into
        // BOTTOM.
        default:
            return p;  // CUSTOM, width 0, offset 0
    }
    switch (bannerPosition) {
        case Position::Top_Center:
        case Position::Top_Right:
        case Position::Top_Left:
            p.pos = AudienceNetworkAdPosition::TOP;
            break;
        default:
            p.pos = AudienceNetworkAdPosition::BOTTOM;
            break;
    }
    p.width = width;
    return p;
}

}  // namespace Quillon::Base
