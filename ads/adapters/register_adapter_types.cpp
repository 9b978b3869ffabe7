/*
 * Connects the ad network adapters to the engine and to the mediation. register_types installs
 * simulated_value as the source of impression values and registers the adapter classes as one
 * layer. simulated_value takes the price from the running simulator's settings and the placement
 * from the latest ad shown for the same network and format.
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
#include "platform/sdk/common/ad_sim.h"

namespace Quillon::Adpater {

namespace {

// The simulated networks pay their configured eCPM for every impression.
std::optional<Base::ImpressionValue> simulated_value(std::string_view network, std::string_view format) {
    ad_sim::AdSim* sim = ad_sim::AdSim::running("impression value");
    // Without a running simulator there is no value at all, which differs from a value of 0.
    if (!sim) return std::nullopt;
    // Unmatched names fall through to the last choice: an unknown network counts as
    // audience_network and an unknown format as native, so a new one needs its own case here.
    const ad_sim::Network n = network == "Admob"   ? ad_sim::Network::admob
                              : network == "Orbel" ? ad_sim::Network::orbel
                                                   : ad_sim::Network::audience_network;
    const ad_sim::Format f = format == "interstitial" ? ad_sim::Format::interstitial
                             : format == "rewarded"   ? ad_sim::Format::rewarded
                             : format == "banner"     ? ad_sim::Format::banner
                                                      : ad_sim::Format::native;
    Base::ImpressionValue v;
    // The eCPM is the price of a thousand impressions: 2.5 makes a single one worth 0.0025.
    v.value = sim->settings().of(n, f).ecpm / 1000;
    if (const auto shown = sim->latest_shown(n, f)) v.placement = shown->unit;
    return v;
}

}  // namespace

void register_types() {
    // Stands before the layer guard, so a repeated call sets the source again and skips only the
    // registrations.
    Base::SetImpressionValueSource(simulated_value);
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
