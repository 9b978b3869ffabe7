/*
 * Puts this layer's types into the engine's type registry in one pass, behind a guard on the
 * layer's name.
 */
#include "ads/mediation/register_types.h"

#include "ads/mediation/ConsentScreen.h"
#include "ads/mediation/IconAd.h"
#include "ads/mediation/NativeAdArea.h"
#include "ads/mediation/QuillonAdsMediation.h"
#include "ads/mediation/Test.h"
#include "ads/mediation/ads_start.h"
#include "engine/core/registry.h"

namespace Quillon {

void register_types() {
    // A false return means the name was begun before, so a repeated call leaves before it
    // registers a type twice.
    if (!engine::TypeRegistry::instance().begin_layer("ads_mediation")) return;
    engine::register_type<Quillon::ConsentScreen::Age>();
    engine::register_type<Quillon::ConsentScreen>();
    engine::register_type<Quillon::IconAd>();
    engine::register_type<Quillon::NativeAdArea>();
    engine::register_type<Quillon::QuillonAdsMediation>();
    engine::register_type<Quillon::Test>();
    engine::register_type<Quillon::ads_start>();
}

}  // namespace Quillon
