/*
 * Enters the ad configuration's types into the engine's type registry as one layer, ads_base: the
 * AdSequence asset, the enumerations, the settings records and the id records. The descriptions
 * themselves, with their keys and value names, are given where each type is described; this list
 * only puts them into the registry. A new enumeration or record therefore needs both a description
 * and a line here.
 */
#include "ads/mediation/base/register_types.h"

#include "ads/mediation/base/AdSequence.h"
#include "ads/mediation/base/NetworkType.h"
#include "engine/core/registry.h"

namespace Quillon::Base {

void register_types() {
    // The layer is all or nothing: when begin_layer refuses it, the function leaves before the
    // first type is entered.
    if (!engine::TypeRegistry::instance().begin_layer("ads_base")) return;
    engine::register_type<Quillon::SO::AdSequence>();
    engine::register_type<NetworkType::SceneName>();
    engine::register_type<NetworkType::Consent>();
    engine::register_type<NetworkType::BannerPosition>();
    engine::register_type<NetworkType::BannerSize>();
    engine::register_type<NetworkType::Platforms>();
    engine::register_type<NetworkType::LogLevel>();
    engine::register_type<NetworkType::InitializiationType>();
    engine::register_type<Quillon::QuillonAdsData::InterstitialAdType>();
    engine::register_type<Quillon::QuillonAdsData::RewardedAdType>();
    engine::register_type<Quillon::QuillonAdsData::BannerAdType>();
    engine::register_type<Quillon::QuillonAdsData::NativeAdType>();
    engine::register_type<NetworkType::FrequencyCap>();
    engine::register_type<NetworkType::Interstitial>();
    engine::register_type<NetworkType::Rewarded>();
    engine::register_type<NetworkType::RewardedInterstitial>();
    engine::register_type<NetworkType::Banner>();
    engine::register_type<NetworkType::NativeAd>();
    engine::register_type<NetworkType::IconAd>();
    engine::register_type<NetworkType::SceneSequence>();
    engine::register_type<NetworkType::LoadRetry>();
    engine::register_type<NetworkType::InterstitialPacing>();
    engine::register_type<NetworkType::AppOpen>();
    engine::register_type<NetworkType::Remote>();
    engine::register_type<NetworkType::ConsentScreen>();
    engine::register_type<Quillon::Base::AdmobIDs>();
    engine::register_type<Quillon::Base::AudienceNetworkIDs>();
    engine::register_type<Quillon::Base::OrbelAdsIDs>();
    engine::register_type<Quillon::Base::AdIds>();
}

}  // namespace Quillon::Base
