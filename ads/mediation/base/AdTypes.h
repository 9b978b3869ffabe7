#pragma once
// The ad-type numbers: one range of ten per format, so a number alone tells format and network.
// The number is the adapter registry's key; the enumerator's name is the network's name in log lines.
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace Quillon::QuillonAdsData {

enum class InterstitialAdType : int32_t { Admob = 0, Orbel = 1, AudienceNetwork = 2, QuillonAds = 3 };
enum class RewardedAdType : int32_t { Admob = 10, Orbel = 11, AudienceNetwork = 12 };
enum class BannerAdType : int32_t { Admob = 20, Orbel = 21, AudienceNetwork = 22 };
enum class NativeAdType : int32_t { Admob = 30 };

enum class AdFormat { Interstitial, Rewarded, Banner, Native };

// "interstitial", "rewarded", "banner", "native".
std::string_view FormatName(AdFormat format);
// The format whose range holds `number` as one of its values; nothing for any other number.
std::optional<AdFormat> FormatOf(int32_t number);
// The enumerator's name ("Admob", "Orbel", "AudienceNetwork", "QuillonAds") when `number` is a value
// of `format`, else empty.
std::string_view NetworkName(AdFormat format, int32_t number);
// The number of a network name within a format, if the format has that network.
std::optional<int32_t> NumberOf(AdFormat format, std::string_view networkName);

template <class E>
constexpr AdFormat FormatOfType() {
    if constexpr (std::is_same_v<E, InterstitialAdType>)
        return AdFormat::Interstitial;
    else if constexpr (std::is_same_v<E, RewardedAdType>)
        return AdFormat::Rewarded;
    else if constexpr (std::is_same_v<E, BannerAdType>)
        return AdFormat::Banner;
    else {
        static_assert(std::is_same_v<E, NativeAdType>, "not an ad-type enumeration");
        return AdFormat::Native;
    }
}

}  // namespace Quillon::QuillonAdsData
