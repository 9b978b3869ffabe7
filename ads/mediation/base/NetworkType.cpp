// How the configuration's enumerations and records read from and write to data.
#include "ads/mediation/base/NetworkType.h"

#include "ads/mediation/base/AdIds.h"
#include "engine/core/registry.h"

namespace {
using Quillon::Base::NetworkType;
namespace Data = Quillon::QuillonAdsData;
}  // namespace

// Any number reads, named or not: the configuration's own check reports a number without a name (or
// from another format's range) with the screen and format it is in.
ENGINE_ENUM_ANY_NUMBER(NetworkType::SceneName, "Quillon.Base.NetworkType.SceneName",
                       {{"MainMenu", NetworkType::SceneName::MainMenu},
                        {"LevelSelection", NetworkType::SceneName::LevelSelection},
                        {"PlayerSelection", NetworkType::SceneName::PlayerSelection},
                        {"Gameplay", NetworkType::SceneName::Gameplay},
                        {"Store", NetworkType::SceneName::Store},
                        {"Paused", NetworkType::SceneName::Paused},
                        {"LevelComplete", NetworkType::SceneName::LevelComplete},
                        {"LevelFail", NetworkType::SceneName::LevelFail},
                        {"MidScene1", NetworkType::SceneName::MidScene1},
                        {"MidScene2", NetworkType::SceneName::MidScene2},
                        {"MidScene3", NetworkType::SceneName::MidScene3}});
ENGINE_ENUM_ANY_NUMBER(NetworkType::Consent, "Quillon.Base.NetworkType.Consent",
                       {{"Granted", NetworkType::Consent::Granted},
                        {"Revoked", NetworkType::Consent::Revoked},
                        {"Default", NetworkType::Consent::Default}});
ENGINE_ENUM_ANY_NUMBER(NetworkType::BannerPosition, "Quillon.Base.NetworkType.BannerPosition",
                       {{"Top_Center", NetworkType::BannerPosition::Top_Center},
                        {"Top_Right", NetworkType::BannerPosition::Top_Right},
                        {"Top_Left", NetworkType::BannerPosition::Top_Left},
                        {"Bottom_Center", NetworkType::BannerPosition::Bottom_Center},
                        {"Bottom_Right", NetworkType::BannerPosition::Bottom_Right},
                        {"Bottom_Left", NetworkType::BannerPosition::Bottom_Left}});
ENGINE_ENUM_ANY_NUMBER(NetworkType::BannerSize, "Quillon.Base.NetworkType.BannerSize",
                       {{"Banner", NetworkType::BannerSize::Banner},
                        {"SmartBanner", NetworkType::BannerSize::SmartBanner},
                        {"MREC", NetworkType::BannerSize::MREC},
                        {"Adaptive", NetworkType::BannerSize::Adaptive}});
ENGINE_ENUM_ANY_NUMBER(NetworkType::Platforms, "Quillon.Base.NetworkType.Platforms",
                       {{"Google", NetworkType::Platforms::Google},
                        {"Apple", NetworkType::Platforms::Apple}});
ENGINE_ENUM_ANY_NUMBER(NetworkType::LogLevel, "Quillon.Base.NetworkType.LogLevel",
                       {{"None", NetworkType::LogLevel::None}, {"Full", NetworkType::LogLevel::Full}});
ENGINE_ENUM_ANY_NUMBER(NetworkType::InitializiationType, "Quillon.Base.NetworkType.InitializiationType",
                       {{"Auto", NetworkType::InitializiationType::Auto},
                        {"OnDemad", NetworkType::InitializiationType::OnDemad}});

ENGINE_ENUM_ANY_NUMBER(Data::InterstitialAdType, "Quillon.QuillonAdsData.InterstitialAdType",
                       {{"Admob", Data::InterstitialAdType::Admob},
                        {"Orbel", Data::InterstitialAdType::Orbel},
                        {"AudienceNetwork", Data::InterstitialAdType::AudienceNetwork},
                        {"QuillonAds", Data::InterstitialAdType::QuillonAds}});
ENGINE_ENUM_ANY_NUMBER(Data::RewardedAdType, "Quillon.QuillonAdsData.RewardedAdType",
                       {{"Admob", Data::RewardedAdType::Admob},
                        {"Orbel", Data::RewardedAdType::Orbel},
                        {"AudienceNetwork", Data::RewardedAdType::AudienceNetwork}});
ENGINE_ENUM_ANY_NUMBER(Data::BannerAdType, "Quillon.QuillonAdsData.BannerAdType",
                       {{"Admob", Data::BannerAdType::Admob},
                        {"Orbel", Data::BannerAdType::Orbel},
                        {"AudienceNetwork", Data::BannerAdType::AudienceNetwork}});
ENGINE_ENUM_ANY_NUMBER(Data::NativeAdType, "Quillon.QuillonAdsData.NativeAdType",
                       {{"Admob", Data::NativeAdType::Admob}});

ENGINE_RECORD(NetworkType::FrequencyCap, "Quillon.Base.NetworkType.FrequencyCap") {
    t.field("perSession", &NetworkType::FrequencyCap::perSession);
    t.field("perDay", &NetworkType::FrequencyCap::perDay);
}
ENGINE_RECORD(NetworkType::Interstitial, "Quillon.Base.NetworkType.Interstitial") {
    t.field("sequence", &NetworkType::Interstitial::sequence);
    t.field("failOver", &NetworkType::Interstitial::failOver);
    t.field("cap", &NetworkType::Interstitial::cap);
}
ENGINE_RECORD(NetworkType::Rewarded, "Quillon.Base.NetworkType.Rewarded") {
    t.field("sequence", &NetworkType::Rewarded::sequence);
    t.field("failOver", &NetworkType::Rewarded::failOver);
    t.field("rewardType", &NetworkType::Rewarded::rewardType);
    t.field("rewardAmount", &NetworkType::Rewarded::rewardAmount);
    t.field("cap", &NetworkType::Rewarded::cap);
}
ENGINE_RECORD(NetworkType::LoadRetry, "Quillon.Base.NetworkType.LoadRetry") {
    t.field("firstDelay", &NetworkType::LoadRetry::firstDelay);
    t.field("factor", &NetworkType::LoadRetry::factor);
    t.field("maxDelay", &NetworkType::LoadRetry::maxDelay);
    t.field("maxTries", &NetworkType::LoadRetry::maxTries);
    t.field("jitter", &NetworkType::LoadRetry::jitter);
}
ENGINE_RECORD(NetworkType::Remote, "Quillon.Base.NetworkType.Remote") {
    t.field("url", &NetworkType::Remote::url);
    t.field("timeout", &NetworkType::Remote::timeout);
    t.field("publicKey", &NetworkType::Remote::publicKey);
}

ENGINE_RECORD(NetworkType::AppOpen, "Quillon.Base.NetworkType.AppOpen") {
    t.field("enable", &NetworkType::AppOpen::enable);
    t.field("sequence", &NetworkType::AppOpen::sequence);
    t.field("failOver", &NetworkType::AppOpen::failOver);
    t.field("minInterval", &NetworkType::AppOpen::minInterval);
}
ENGINE_RECORD(NetworkType::InterstitialPacing, "Quillon.Base.NetworkType.InterstitialPacing") {
    t.field("minInterval", &NetworkType::InterstitialPacing::minInterval);
    t.field("startDelay", &NetworkType::InterstitialPacing::startDelay);
    t.field("maxPerSession", &NetworkType::InterstitialPacing::maxPerSession);
}
ENGINE_RECORD(NetworkType::RewardedInterstitial, "Quillon.Base.NetworkType.RewardedInterstitial") {
    t.field("enable", &NetworkType::RewardedInterstitial::enable);
    t.field("sequence", &NetworkType::RewardedInterstitial::sequence);
    t.field("failOver", &NetworkType::RewardedInterstitial::failOver);
    t.field("rewardType", &NetworkType::RewardedInterstitial::rewardType);
    t.field("rewardAmount", &NetworkType::RewardedInterstitial::rewardAmount);
}
ENGINE_RECORD(NetworkType::Banner, "Quillon.Base.NetworkType.Banner") {
    t.field("Enable", &NetworkType::Banner::Enable);
    t.field("BannerSize", &NetworkType::Banner::BannerSize);
    t.field("bannerPosition", &NetworkType::Banner::bannerPosition);
    t.field("sequence", &NetworkType::Banner::sequence);
    t.field("failOver", &NetworkType::Banner::failOver);
}
ENGINE_RECORD(NetworkType::NativeAd, "Quillon.Base.NetworkType.NativeAd") {
    t.field("_enable", &NetworkType::NativeAd::_enable);
    t.field("sequence", &NetworkType::NativeAd::sequence);
}
ENGINE_RECORD(NetworkType::IconAd, "Quillon.Base.NetworkType.IconAd") {
    t.field("_enable", &NetworkType::IconAd::_enable);
    t.field("_size", &NetworkType::IconAd::_size);
}
ENGINE_RECORD(NetworkType::SceneSequence, "Quillon.Base.NetworkType.SceneSequence") {
    t.field("sceneName", &NetworkType::SceneSequence::sceneName);
    t.field("name", &NetworkType::SceneSequence::name);
    t.field("interstitial", &NetworkType::SceneSequence::interstitial);
    t.field("rewarded", &NetworkType::SceneSequence::rewarded);
    t.field("rewardedInterstitial", &NetworkType::SceneSequence::rewardedInterstitial);
    t.field("banner", &NetworkType::SceneSequence::banner);
    t.field("nativeAd", &NetworkType::SceneSequence::nativeAd);
    t.field("iconAd", &NetworkType::SceneSequence::iconAd);
}

ENGINE_RECORD(Quillon::Base::AdmobIDs, "Quillon.Base.AdmobIDs") {
    t.field("Interstitial", &Quillon::Base::AdmobIDs::Interstitial);
    t.field("Banner", &Quillon::Base::AdmobIDs::Banner);
    t.field("RewardedVideo", &Quillon::Base::AdmobIDs::RewardedVideo);
    t.field("Native", &Quillon::Base::AdmobIDs::Native);
}
ENGINE_RECORD(Quillon::Base::AudienceNetworkIDs, "Quillon.Base.AudienceNetworkIDs") {
    t.field("Interstitial", &Quillon::Base::AudienceNetworkIDs::Interstitial);
    t.field("Banner", &Quillon::Base::AudienceNetworkIDs::Banner);
    t.field("RewardedVideo", &Quillon::Base::AudienceNetworkIDs::RewardedVideo);
}
ENGINE_RECORD(Quillon::Base::OrbelAdsIDs, "Quillon.Base.OrbelAdsIDs") {
    t.field("AppId", &Quillon::Base::OrbelAdsIDs::AppId);
    t.field("InterstitialPlacementID", &Quillon::Base::OrbelAdsIDs::InterstitialPlacementID);
    t.field("BannerPlacementID", &Quillon::Base::OrbelAdsIDs::BannerPlacementID);
    t.field("RewardedPlacementID", &Quillon::Base::OrbelAdsIDs::RewardedPlacementID);
}
ENGINE_RECORD(Quillon::Base::AdIds, "Quillon.Base.AdIds") {
    t.field("admobIds", &Quillon::Base::AdIds::admobIds);
    t.field("audienceNetworkIds", &Quillon::Base::AdIds::audienceNetworkIds);
    t.field("orbelAdsIds", &Quillon::Base::AdIds::orbelAdsIds);
}
