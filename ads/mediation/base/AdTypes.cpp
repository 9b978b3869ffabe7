/*
 * Translates between ad-type numbers, formats and network names by scanning one constant table. A
 * number alone identifies its format, whereas a network name recurs across formats and needs the
 * format beside it. Unknown input gives nullopt or an empty string.
 */
#include "ads/mediation/base/AdTypes.h"

#include <array>
#include <utility>

namespace Quillon::QuillonAdsData {

namespace {
struct Entry {
    AdFormat format;
    int32_t number;
    std::string_view name;
};
// Numbers must stay unique, since FormatOf() returns the first match. Keep the array size in step
// with the rows: one row too many does not compile, one too few leaves a zero-filled entry.
constexpr std::array<Entry, 11> kTypes{{
    {AdFormat::Interstitial, 0, "Admob"},
    {AdFormat::Interstitial, 1, "Orbel"},
    {AdFormat::Interstitial, 2, "AudienceNetwork"},
    {AdFormat::Interstitial, 3, "QuillonAds"},
    {AdFormat::Rewarded, 10, "Admob"},
    {AdFormat::Rewarded, 11, "Orbel"},
    {AdFormat::Rewarded, 12, "AudienceNetwork"},
    {AdFormat::Banner, 20, "Admob"},
    {AdFormat::Banner, 21, "Orbel"},
    {AdFormat::Banner, 22, "AudienceNetwork"},
    {AdFormat::Native, 30, "Admob"},
}};
}  // namespace

std::string_view FormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Native:
            return "native";
    }
    // Reached only by a value that none of the cases names.
    return "";
}

std::optional<AdFormat> FormatOf(int32_t number) {
    for (const auto& e : kTypes)
        if (e.number == number) return e.format;
    return std::nullopt;
}

std::string_view NetworkName(AdFormat format, int32_t number) {
    for (const auto& e : kTypes)
        if (e.format == format && e.number == number) return e.name;
    return "";
}

// Banner with "Orbel" gives 21, while Rewarded with "QuillonAds" gives nullopt. The name must
// match exactly, including case.
std::optional<int32_t> NumberOf(AdFormat format, std::string_view networkName) {
    for (const auto& e : kTypes)
        if (e.format == format && e.name == networkName) return e.number;
    return std::nullopt;
}

}  // namespace Quillon::QuillonAdsData
