/*
 * Builds the request that the AdMob adapters send, turning the consent and privacy signals into
 * request extras.
 */
#include "ads/adapters/admob/AdmobConsent.h"

#include "ads/adapters/Privacy.h"

namespace Quillon::Adpater::Admob {

admob_sdk::AdRequest RequestFor(Base::NetworkType::Consent consent) {
    // Signals set at run time take the place of the consent the adapter was initialised with.
    const Base::PrivacyState& privacy = Base::Privacy();
    const Base::PrivacySignals& p = privacy.signals;
    if (privacy.set) consent = p.gdpr;
    admob_sdk::AdRequest::Builder builder;
    if (consent == Base::NetworkType::Consent::Revoked) builder.AddExtra("npa", "1");
    // Until signals are set, "npa" is the only extra a request can carry.
    if (!privacy.set) return builder.Build();
    if (!p.tcfString.empty()) builder.AddExtra("IABTCF_TCString", p.tcfString);
    if (!p.usPrivacy.empty()) builder.AddExtra("us_privacy", p.usPrivacy);
    // "1YYN" adds both "us_privacy" and "rdp", while "1YNN" adds only the first.
    if (p.OptedOutOfSale()) builder.AddExtra("rdp", "1");
    if (p.childDirected) builder.AddExtra("tag_for_child_directed_treatment", "1");
    if (p.underAgeOfConsent) builder.AddExtra("tag_for_under_age_of_consent", "1");
    return builder.Build();
}

}  // namespace Quillon::Adpater::Admob
