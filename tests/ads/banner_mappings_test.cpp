// The three networks' banner size and position mappings and the Audience Network placement.
#include <gtest/gtest.h>

#include "ads/adapters/BannerMappings.h"

namespace {

using namespace Quillon::Base;
using P = NetworkType::BannerPosition;
using S = NetworkType::BannerSize;

struct PositionRow {
    P position;
    AdmobAdPosition admob;
    OrbelBannerPosition orbel;
    AudienceNetworkAdPosition audience;
};

// Audience Network's own values tell only top from bottom, so three rows share each of them. Left,
// centre and right reach that network as an x offset instead, which the last test of the file
// covers.
const PositionRow kPositions[] = {
    {P::Top_Center, AdmobAdPosition::Top, OrbelBannerPosition::TopCenter, AudienceNetworkAdPosition::TOP},
    {P::Top_Right, AdmobAdPosition::TopRight, OrbelBannerPosition::TopRight, AudienceNetworkAdPosition::TOP},
    {P::Top_Left, AdmobAdPosition::TopLeft, OrbelBannerPosition::TopLeft, AudienceNetworkAdPosition::TOP},
    {P::Bottom_Center, AdmobAdPosition::Bottom, OrbelBannerPosition::BottomCenter,
     AudienceNetworkAdPosition::BOTTOM},
    {P::Bottom_Right, AdmobAdPosition::BottomRight, OrbelBannerPosition::BottomRight,
     AudienceNetworkAdPosition::BOTTOM},
    {P::Bottom_Left, AdmobAdPosition::BottomLeft, OrbelBannerPosition::BottomLeft,
     AudienceNetworkAdPosition::BOTTOM},
};

TEST(BannerMappings, PositionsMapToEachNetworksOwnValues) {
    for (const auto& row : kPositions) {
        EXPECT_EQ(AdmobAdPositionOf(row.position), row.admob);
        EXPECT_EQ(OrbelBannerPositionOf(row.position), row.orbel);
        EXPECT_EQ(AudienceNetworkPlacementOf(row.position, 320, 1080).pos, row.audience);
    }
    // The SDKs' own numbers.
    EXPECT_EQ(static_cast<int>(*AdmobAdPositionOf(P::Top_Right)), 3);
    // The numbers are not interchangeable between networks: 3 is top right for AdMob, while Orbel
    // uses it for bottom left.
    EXPECT_EQ(static_cast<int>(*AdmobAdPositionOf(P::Bottom_Left)), 4);
    EXPECT_EQ(static_cast<int>(*OrbelBannerPositionOf(P::Top_Center)), 1);
    EXPECT_EQ(static_cast<int>(*OrbelBannerPositionOf(P::Bottom_Left)), 3);
}

TEST(BannerMappings, SizesMapToEachNetworksOwnValues) {
    EXPECT_EQ(AdmobAdSizeOf(S::Banner), AdmobAdSize::Banner);
    EXPECT_EQ(AdmobAdSizeOf(S::SmartBanner), AdmobAdSize::SmartBanner);
    EXPECT_EQ(OrbelAdSizeOf(S::SmartBanner), std::string());
    EXPECT_EQ(AudienceNetworkAdSizeOf(S::Banner, 1440), 320);
    // A Banner stays 320 wide on any of these screens, while a SmartBanner takes the screen width
    // passed in, here 1440.
    EXPECT_EQ(AudienceNetworkAdSizeOf(S::SmartBanner, 1440), 1440);
}

TEST(BannerMappings, ValuesOutsideTheEnumerationsHaveNoAdmobOrOrbelResult) {
    const auto badPosition = static_cast<P>(9);
    const auto badSize = static_cast<S>(5);
    EXPECT_FALSE(AdmobAdPositionOf(badPosition));
    EXPECT_FALSE(OrbelBannerPositionOf(badPosition));
    EXPECT_FALSE(AdmobAdSizeOf(badSize));
    EXPECT_FALSE(OrbelAdSizeOf(badSize));
    // The Audience Network mapping returns a plain struct and so cannot answer with nothing. An
    // unknown position gives CUSTOM with width and offset 0, even though 320 was passed in.
    const auto custom = AudienceNetworkPlacementOf(badPosition, 320, 1080);
    EXPECT_EQ(custom.pos, AudienceNetworkAdPosition::CUSTOM);
    EXPECT_EQ(custom.width, 0);
    EXPECT_EQ(custom.xposition, 0);
}

// One banner width on one screen width, with the x offset expected for each horizontal position.
// The width is a float so that a value just beside 320 can be tried.
struct PlacementCase {
    float width;
    int screen;
    float left, centre, right;
};

TEST(BannerMappings, AudienceNetworkOffsetsOnlyA320WideBanner) {
    // The 320 rows fit half the screen less 320 for the right and a further 160 less for the
    // centre. On 1080 that is 540 - 320 = 220 and 220 - 160 = 60; on 500 it is 250 - 320 = -70 and
    // -230. An odd 1081 halves to 540 and so gives the same offsets as 1080.
    const PlacementCase cases[] = {
        {320, 1080, 0, 60, 220},  {320, 1081, 0, 60, 220},  // the halving truncates
        {320, 500, 0, -230, -70},  // narrower than two banners: negative offsets, as computed
        {1080, 1080, 0, 0, 0},     // SmartBanner at the SDK's screen width
        {320.5f, 1080, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Top and bottom must share one offset, so each column is checked for both. The left
        // column also checks that the width comes back unchanged, including 320.5.
        for (P left : {P::Top_Left, P::Bottom_Left}) {
            const auto p = AudienceNetworkPlacementOf(left, c.width, c.screen);
            EXPECT_EQ(p.xposition, c.left);
            EXPECT_EQ(p.width, c.width);
        }
        for (P centre : {P::Top_Center, P::Bottom_Center})
            EXPECT_EQ(AudienceNetworkPlacementOf(centre, c.width, c.screen).xposition, c.centre)
                << c.width << " on " << c.screen;
        for (P right : {P::Top_Right, P::Bottom_Right})
            EXPECT_EQ(AudienceNetworkPlacementOf(right, c.width, c.screen).xposition, c.right)
                << c.width << " on " << c.screen;
    }
}

}  // namespace
