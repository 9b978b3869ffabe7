/*
 * Adds the ad network adapters to the engine's type registry: four Admob types, three Audience
 * Network types and three Orbel types. One named layer guards the whole set, so the types go in
 * together on the first call and a repeated call leaves before it touches them.
 */
#include "ads/adapters/register_adapter_types.h"

#include "ads/adapters/admob/AdmobBanner.h"
#include "ads/adapters/admob/AdmobInterstitial.h"
#include "ads/adapters/admob/AdmobNativeAd.h"
#include "ads/adapters/admob/AdmobRewarded.h"
#include "ads/adapters/audience_network/AudienceNetworkBanner.h"
#include "ads/adapters/audience_network/AudienceNetworkInterstitial.h"
#include "ads/adapters/audience_network/AudienceNetworkRewarded.h"
#include "ads/adapters/orbel/OrbelBanner.h"
#include "ads/adapters/orbel/OrbelInterstitial.h"
#include "ads/adapters/orbel/OrbelRewarded.h"
#include "engine/core/registry.h"

namespace Quillon::Adpater {

void register_types() {
    // The answer tells whether this call may fill the layer. It has to be asked before the
    // registrations, since a false answer is what keeps the types from being registered twice.
    if (!engine::TypeRegistry::instance().begin_layer("ads_adapters")) return;
    engine::register_type<Quillon::Adpater::Admob::AdmobBanner>();
    engine::register_type<Quillon::Adpater::Admob::AdmobInterstitial>();
    engine::register_type<Quillon::Adpater::Admob::AdmobNativeAd>();
    engine::register_type<Quillon::Adpater::Admob::AdmobRewarded>();
    engine::register_type<Quillon::Adpater::AudienceNetwork::AudienceNetworkBanner>();
    engine::register_type<Quillon::Adpater::AudienceNetwork::AudienceNetworkInterstitial>();
    engine::register_type<Quillon::Adpater::AudienceNetwork::AudienceNetworkRewarded>();
    engine::register_type<Quillon::Adpater::OrbelAds::OrbelBanner>();
    engine::register_type<Quillon::Adpater::OrbelAds::OrbelInterstitial>();
    engine::register_type<Quillon::Adpater::OrbelAds::OrbelRewarded>();
}

}  // namespace Quillon::Adpater
