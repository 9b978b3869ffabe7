#pragma once
// Ad-type numbers, the adapters' name parts and the id lookup. A namespace rather than a class, so
// that the registry (in the mediation) can add InitializeAdNetworks to it.
#include <string>
#include <string_view>

#include "ads/mediation/base/AdTypes.h"

namespace Quillon::QuillonAdsData {

inline constexpr std::string_view _namespace = "Quillon";
inline constexpr std::string_view _namespaceAdapters = "Adpater";
inline constexpr std::string_view _namespaceAdaptersAdmob = "Admob";
inline constexpr std::string_view _namespaceAdaptersAudienceNetwork = "AudienceNetwork";
inline constexpr std::string_view _namespaceAdaptersOrbelAds = "OrbelAds";
inline constexpr std::string_view _namespaceAdaptersQuillonAds = "QuillonAds";
inline constexpr std::string_view _admobInterstitialClassName = "AdmobInterstitial";
inline constexpr std::string_view _audienceNetworkInterstitialClassName = "AudienceNetworkInterstitial";
inline constexpr std::string_view _orbelInterstitialClassName = "OrbelInterstitial";
inline constexpr std::string_view _quillonAdsInterstitialClassName = "QuillonInterstitial";
inline constexpr std::string_view _admobRewardedClassName = "AdmobRewarded";
inline constexpr std::string_view _audienceNetworkRewardedClassName = "AudienceNetworkRewarded";
inline constexpr std::string_view _orbelAdsRewardedClassName = "OrbelRewarded";
inline constexpr std::string_view _admobBannerClassName = "AdmobBanner";
inline constexpr std::string_view _orbelBannerClassName = "OrbelBanner";
inline constexpr std::string_view _audienceNetworkBannerClassName = "AudienceNetworkBanner";
inline constexpr std::string_view _admobNativeAdClassName = "AdmobNativeAd";

// "Quillon.Adpater." followed by the network part.
std::string AdapterNamespace(std::string_view network);

// The id and the app id an adapter is initialised with, read from the asset on every call: AdMob and
// Audience Network get their unit or placement id and no app id, Orbel gets no id and its app id.
std::string getId(int32_t adType);
std::string getAppId(int32_t adType);
template <class E>
std::string getId(E adType) {
    return getId(static_cast<int32_t>(adType));
}
template <class E>
std::string getAppId(E adType) {
    return getAppId(static_cast<int32_t>(adType));
}

}  // namespace Quillon::QuillonAdsData
