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
// The quoted names are plain strings beside the C++ enumerators, so renaming an enumerator leaves
// the name used in data as it was, and the reverse; change both sides knowingly.
ENGINE_ENUM_ANY_NUMBER(NetworkType::Consent, "Quillon.Base.NetworkType.Consent",
                       {{"Granted", NetworkType::Consent::Granted},
                        {"Revoked", NetworkType::Consent::Revoked},
                        {"Default", NetworkType::Consent::Default}});
// Within each row the order is centre, right, left, and a bottom position is its top counterpart
// plus three: Top_Left is 2, Bottom_Left is 5.
ENGINE_ENUM_ANY_NUMBER(NetworkType::BannerPosition, "Quillon.Base.NetworkType.BannerPosition",
                       {{"Top_Center", NetworkType::BannerPosition::Top_Center},
                        {"Top_Right", NetworkType::BannerPosition::Top_Right},
                        {"Top_Left", NetworkType::BannerPosition::Top_Left},
                        {"Bottom_Center", NetworkType::BannerPosition::Bottom_Center},
                        {"Bottom_Right", NetworkType::BannerPosition::Bottom_Right},
                        {"Bottom_Left", NetworkType::BannerPosition::Bottom_Left}});
// A number such as 7 also reads into this type without matching an enumerator, so code that
// switches on a size read from data has to cope with a value outside the four.
ENGINE_ENUM_ANY_NUMBER(NetworkType::BannerSize, "Quillon.Base.NetworkType.BannerSize",
                       {{"Banner", NetworkType::BannerSize::Banner},
                        {"SmartBanner", NetworkType::BannerSize::SmartBanner},
                        {"MREC", NetworkType::BannerSize::MREC},
                        {"Adaptive", NetworkType::BannerSize::Adaptive}});
ENGINE_ENUM_ANY_NUMBER(NetworkType::Platforms, "Quillon.Base.NetworkType.Platforms",
                       {{"Google", NetworkType::Platforms::Google},
                        {"Apple", NetworkType::Platforms::Apple}});
// None still lets errors through; Full adds the warnings and messages, among them every line sent
// by Logger::Log.
ENGINE_ENUM_ANY_NUMBER(NetworkType::LogLevel, "Quillon.Base.NetworkType.LogLevel",
                       {{"None", NetworkType::LogLevel::None}, {"Full", NetworkType::LogLevel::Full}});
ENGINE_ENUM_ANY_NUMBER(NetworkType::InitializiationType, "Quillon.Base.NetworkType.InitializiationType",
                       {{"Auto", NetworkType::InitializiationType::Auto},
                        {"OnDemad", NetworkType::InitializiationType::OnDemad}});

// The same network names recur in the next three lists with other numbers: Orbel is 1 here, 11 as
// rewarded and 21 as banner. A name is therefore only meaningful together with its enumeration,
// while the number stands alone. QuillonAds exists in this format only.
ENGINE_ENUM_ANY_NUMBER(Data::InterstitialAdType, "Quillon.QuillonAdsData.InterstitialAdType",
                       {{"Admob", Data::InterstitialAdType::Admob},
                        {"Orbel", Data::InterstitialAdType::Orbel},
                        {"AudienceNetwork", Data::InterstitialAdType::AudienceNetwork},
                        {"QuillonAds", Data::InterstitialAdType::QuillonAds}});
// This range starts at 10, so a zero-initialised value names no rewarded network; zero is Admob's
// number among the interstitials.
ENGINE_ENUM_ANY_NUMBER(Data::RewardedAdType, "Quillon.QuillonAdsData.RewardedAdType",
                       {{"Admob", Data::RewardedAdType::Admob},
                        {"Orbel", Data::RewardedAdType::Orbel},
                        {"AudienceNetwork", Data::RewardedAdType::AudienceNetwork}});
ENGINE_ENUM_ANY_NUMBER(Data::BannerAdType, "Quillon.QuillonAdsData.BannerAdType",
                       {{"Admob", Data::BannerAdType::Admob},
                        {"Orbel", Data::BannerAdType::Orbel},
                        {"AudienceNetwork", Data::BannerAdType::AudienceNetwork}});
// The one valid number is 30. A field of this type that starts at zero holds no native network
// until data sets it.
ENGINE_ENUM_ANY_NUMBER(Data::NativeAdType, "Quillon.QuillonAdsData.NativeAdType",
                       {{"Admob", Data::NativeAdType::Admob}});

// Interstitial and Rewarded both embed this record, so a key renamed here changes in both. Each
// limit is switched off by its own zero: perSession 3 with perDay 0 allows three in a run and sets
// no daily limit.
ENGINE_RECORD(NetworkType::FrequencyCap, "Quillon.Base.NetworkType.FrequencyCap") {
    t.field("perSession", &NetworkType::FrequencyCap::perSession)
        .doc("most ads of this format the screen shows in one run; 0 sets no cap");
    t.field("perDay", &NetworkType::FrequencyCap::perDay)
        .doc("most ads of this format the screen shows in one day (UTC); 0 sets no cap");
}
// With sequence 1, 0 and failOver 2 the networks are tried as Orbel, Admob, AudienceNetwork.
ENGINE_RECORD(NetworkType::Interstitial, "Quillon.Base.NetworkType.Interstitial") {
    t.field("sequence", &NetworkType::Interstitial::sequence)
        .doc("networks asked for the screen's interstitial, in order of preference");
    // Left out of the data, this is 0, which is a real interstitial network: Admob is then still
    // tried after the list, so there is no way to say "none" by omission.
    t.field("failOver", &NetworkType::Interstitial::failOver).doc("network tried after the whole list");
    t.field("cap", &NetworkType::Interstitial::cap)
        .doc("how many interstitials the screen may show a run and a day");
}
ENGINE_RECORD(NetworkType::Rewarded, "Quillon.Base.NetworkType.Rewarded") {
    t.field("sequence", &NetworkType::Rewarded::sequence)
        .doc("networks asked for the screen's rewarded video, in order of preference");
    // Left out of the data, this is 0, which lies outside the rewarded range of 10 to 12 and so
    // stands for no rewarded network, unlike the interstitial's failOver.
    t.field("failOver", &NetworkType::Rewarded::failOver).doc("network tried after the whole list");
    t.field("rewardType", &NetworkType::Rewarded::rewardType)
        .doc("reward the game is told a video of this screen earns (events only)");
    t.field("rewardAmount", &NetworkType::Rewarded::rewardAmount).doc("amount of that reward");
    t.field("cap", &NetworkType::Rewarded::cap)
        .doc("how many rewarded videos the screen may show a run and a day");
}
// With the default firstDelay 2, factor 2 and maxDelay 60 the waits before jitter are 2, 4, 8, 16
// and 32 seconds, and the sixth would be 64 but is held to 60. None of this takes effect until
// data raises maxTries above its default of 0.
ENGINE_RECORD(NetworkType::LoadRetry, "Quillon.Base.NetworkType.LoadRetry") {
    t.field("firstDelay", &NetworkType::LoadRetry::firstDelay)
        .doc("seconds before the first retry of a failed interstitial or rewarded load");
    t.field("factor", &NetworkType::LoadRetry::factor).doc("each later retry waits this many times longer");
    t.field("maxDelay", &NetworkType::LoadRetry::maxDelay).doc("longest wait between retries, seconds");
    t.field("maxTries", &NetworkType::LoadRetry::maxTries)
        .doc("most retries per round (a scene load starts a new round); 0 turns retrying off");
    // A fraction, not seconds: at 0.2 a wait of 10 seconds falls somewhere between 8 and 12.
    t.field("jitter", &NetworkType::LoadRetry::jitter)
        .doc("each wait varies at random by up to this fraction of itself");
}
ENGINE_RECORD(NetworkType::Remote, "Quillon.Base.NetworkType.Remote") {
    // The suffix is appended to the whole text, so an address ending in ads.json has its signature
    // at ads.json.sig. An empty address means no newer configuration is fetched.
    t.field("url", &NetworkType::Remote::url)
        .doc("https address of the newer configuration; its signature is at this address + \".sig\"");
    t.field("timeout", &NetworkType::Remote::timeout).doc("seconds before a fetch gives up");
    // An Ed25519 public key is 32 bytes, and two hex digits a byte make the 64.
    t.field("publicKey", &NetworkType::Remote::publicKey)
        .doc("Ed25519 public key the signature is checked with, 64 hex digits");
}

ENGINE_RECORD(NetworkType::ConsentScreen, "Quillon.Base.NetworkType.ConsentScreen") {
    t.field("enable", &NetworkType::ConsentScreen::enable)
        .doc("the privacy screen asks first-time players before any network starts (needs Init OnDemad)");
    t.field("settingsPanel", &NetworkType::ConsentScreen::settingsPanel)
        .doc("path of the game's settings panel, which gets a Privacy choices button");
    t.field("childDirected", &NetworkType::ConsentScreen::childDirected)
        .doc("the game is made for children: every player is treated as a child");
    // The consent string stores this id in 12 bits, and 4095 is the largest number those hold. The
    // default 0 is inside the range, so an id that was never filled in is not caught by it.
    t.field("cmpId", &NetworkType::ConsentScreen::cmpId).doc("the consent string's CMP id").range(0, 4095);
    // Also a 12-bit number in the consent string, hence the same upper limit.
    t.field("vendorListVersion", &NetworkType::ConsentScreen::vendorListVersion)
        .doc("the consent string's vendor list version")
        .range(0, 4095);
    // The limits concern the ids, not the length of the list. Ids start at 1, and 65535 is the
    // largest that fits the consent string's 16-bit vendor ids.
    t.field("vendors", &NetworkType::ConsentScreen::vendors)
        .doc("vendor ids the player's yes consents to")
        .range(1, 65535);
}
// There is no ad format of its own for this: sequence and failOver hold interstitial numbers, 0 to
// 3, and an omitted failOver means Admob as it does there.
ENGINE_RECORD(NetworkType::AppOpen, "Quillon.Base.NetworkType.AppOpen") {
    t.field("enable", &NetworkType::AppOpen::enable)
        .doc("shows an ad when the player comes back to the game from the background");
    t.field("sequence", &NetworkType::AppOpen::sequence)
        .doc("networks whose interstitials serve it, in order of preference");
    t.field("failOver", &NetworkType::AppOpen::failOver).doc("network tried after the whole list");
    t.field("minInterval", &NetworkType::AppOpen::minInterval).doc("least seconds between two such ads");
}
// These limits apply to the run as a whole, whereas FrequencyCap counts for one screen. With
// startDelay 60 and minInterval 30, the first interstitial can come 60 seconds after the mediation
// starts and, if it does, the next at 90.
ENGINE_RECORD(NetworkType::InterstitialPacing, "Quillon.Base.NetworkType.InterstitialPacing") {
    t.field("minInterval", &NetworkType::InterstitialPacing::minInterval)
        .doc("least seconds between two interstitials");
    t.field("startDelay", &NetworkType::InterstitialPacing::startDelay)
        .doc("seconds after the mediation starts before the first interstitial");
    t.field("maxPerSession", &NetworkType::InterstitialPacing::maxPerSession)
        .doc("most interstitials in one run; 0 sets no cap");
}
// The networks come from the rewarded range, not the interstitial one. failOver starts as rewarded
// Admob, 10, instead of zero, and there is no cap field, unlike in Rewarded.
ENGINE_RECORD(NetworkType::RewardedInterstitial, "Quillon.Base.NetworkType.RewardedInterstitial") {
    t.field("enable", &NetworkType::RewardedInterstitial::enable)
        .doc("the screen offers a rewarded video at a break without the player asking");
    t.field("sequence", &NetworkType::RewardedInterstitial::sequence)
        .doc("networks asked for it, in order of preference");
    t.field("failOver", &NetworkType::RewardedInterstitial::failOver)
        .doc("network tried after the whole list");
    t.field("rewardType", &NetworkType::RewardedInterstitial::rewardType)
        .doc("reward the game is told it earns (events only)");
    t.field("rewardAmount", &NetworkType::RewardedInterstitial::rewardAmount).doc("amount of that reward");
}
ENGINE_RECORD(NetworkType::Banner, "Quillon.Base.NetworkType.Banner") {
    t.field("Enable", &NetworkType::Banner::Enable).doc("stored only; showing a banner does not consult it");
    // Inside the Banner record this name is the member, which hides the enumeration also called
    // BannerSize; that is why the header qualifies the type.
    t.field("BannerSize", &NetworkType::Banner::BannerSize)
        .doc("size of the screen's banner (MREC 300x250; Adaptive: screen-wide)");
    t.field("bannerPosition", &NetworkType::Banner::bannerPosition)
        .doc("where on the screen the banner sits");
    t.field("sequence", &NetworkType::Banner::sequence)
        .doc("networks asked for the banner, in order of preference");
    t.field("failOver", &NetworkType::Banner::failOver).doc("network tried after the whole list");
}
ENGINE_RECORD(NetworkType::NativeAd, "Quillon.Base.NetworkType.NativeAd") {
    t.field("_enable", &NetworkType::NativeAd::_enable).doc("the screen has a native ad");
    // A single number, not a list like the other formats' sequence, and there is no failOver
    // behind it.
    t.field("sequence", &NetworkType::NativeAd::sequence).doc("the one network asked for it");
}
ENGINE_RECORD(NetworkType::IconAd, "Quillon.Base.NetworkType.IconAd") {
    t.field("_enable", &NetworkType::IconAd::_enable).doc("the screen shows the icon ad");
    // Starts at 0 by 0, so an icon that is enabled also needs a size from the data.
    t.field("_size", &NetworkType::IconAd::_size).doc("width and height of the icon, UI layout units");
}
// An entry's place in the asset's list is its screen identifier: one inserted at place 1 moves the
// old 1 to 2. Code that keeps a number would then reach another screen, while a lookup by name
// still finds the right one.
ENGINE_RECORD(NetworkType::SceneSequence, "Quillon.Base.NetworkType.SceneSequence") {
    t.field("sceneName", &NetworkType::SceneSequence::sceneName)
        .doc("label of the screen; names it when name is empty");
    t.field("name", &NetworkType::SceneSequence::name)
        .doc("the game's own name of the screen, by which its calls find it");
    t.field("interstitial", &NetworkType::SceneSequence::interstitial)
        .doc("the screen's interstitial settings");
    t.field("rewarded", &NetworkType::SceneSequence::rewarded).doc("the screen's rewarded video settings");
    t.field("rewardedInterstitial", &NetworkType::SceneSequence::rewardedInterstitial)
        .doc("the screen's rewarded video offered at a break");
    t.field("banner", &NetworkType::SceneSequence::banner).doc("the screen's banner settings");
    t.field("nativeAd", &NetworkType::SceneSequence::nativeAd).doc("the screen's native ad settings");
    t.field("iconAd", &NetworkType::SceneSequence::iconAd).doc("the screen's icon ad settings");
}

// Ids are kept once per network and format for the whole game; the screens' records carry only
// network numbers. This is the one id record with a native entry, matching NativeAdType, whose
// sole network is Admob.
ENGINE_RECORD(Quillon::Base::AdmobIDs, "Quillon.Base.AdmobIDs") {
    t.field("Interstitial", &Quillon::Base::AdmobIDs::Interstitial)
        .doc("ad unit id of the interstitial on this network");
    t.field("Banner", &Quillon::Base::AdmobIDs::Banner).doc("ad unit id of the banner on this network");
    t.field("RewardedVideo", &Quillon::Base::AdmobIDs::RewardedVideo)
        .doc("ad unit id of the rewarded video on this network");
    t.field("Native", &Quillon::Base::AdmobIDs::Native).doc("ad unit id of the native ad on this network");
}
// A game id of 123 and a placement number of 456 make 123_456.
ENGINE_RECORD(Quillon::Base::AudienceNetworkIDs, "Quillon.Base.AudienceNetworkIDs") {
    t.field("Interstitial", &Quillon::Base::AudienceNetworkIDs::Interstitial)
        .doc("placement id of the interstitial: the game's id, an underscore, the placement's number");
    t.field("Banner", &Quillon::Base::AudienceNetworkIDs::Banner)
        .doc("placement id of the banner, in the same form");
    t.field("RewardedVideo", &Quillon::Base::AudienceNetworkIDs::RewardedVideo)
        .doc("placement id of the rewarded video, in the same form");
}
// An Orbel adapter is initialised with AppId and an empty id, so getId does not hand out the
// placement ids below.
ENGINE_RECORD(Quillon::Base::OrbelAdsIDs, "Quillon.Base.OrbelAdsIDs") {
    t.field("AppId", &Quillon::Base::OrbelAdsIDs::AppId).doc("the game's id on this network");
    t.field("InterstitialPlacementID", &Quillon::Base::OrbelAdsIDs::InterstitialPlacementID)
        .doc("placement id of the interstitial");
    t.field("BannerPlacementID", &Quillon::Base::OrbelAdsIDs::BannerPlacementID)
        .doc("placement id of the banner");
    t.field("RewardedPlacementID", &Quillon::Base::OrbelAdsIDs::RewardedPlacementID)
        .doc("placement id of the rewarded video");
}
// An ad-type number picks both the group and the field: 21 is in the banner range and is Orbel's,
// so it belongs to orbelAdsIds, while 20 leads to the banner id in admobIds.
ENGINE_RECORD(Quillon::Base::AdIds, "Quillon.Base.AdIds") {
    t.field("admobIds", &Quillon::Base::AdIds::admobIds).doc("ids for the network listed as Admob");
    t.field("audienceNetworkIds", &Quillon::Base::AdIds::audienceNetworkIds)
        .doc("ids for the network listed as AudienceNetwork");
    t.field("orbelAdsIds", &Quillon::Base::AdIds::orbelAdsIds).doc("ids for the network listed as Orbel");
}
