/*
 * Builds the request that carries the consent choice to AdMob.
 */
#include "ads/adapters/admob/AdmobConsent.h"

namespace Quillon::Adpater::Admob {

admob_sdk::AdRequest RequestFor(Base::NetworkType::Consent consent) {
    admob_sdk::AdRequest::Builder builder;
    // Other values, Default included, add no extra to the request.
    if (consent == Base::NetworkType::Consent::Revoked) builder.AddExtra("npa", "1");
    return builder.Build();
}

}  // namespace Quillon::Adpater::Admob
