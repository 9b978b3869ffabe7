/*
 * Translates the shared privacy signals into SDK metadata: consent and the privacy strings go out
 * only when set, the child or age flag at every change.
 */
#include "ads/adapters/orbel/OrbelPrivacy.h"

#include "ads/adapters/Privacy.h"
#include "platform/sdk/orbel/orbel.h"

namespace Quillon::Adpater::OrbelAds {

namespace {

void Send(const char* category, const char* key, const std::string& value) {
    orbel_sdk::Metadata data(category);
    data.Set(key, value);
    orbel_sdk::OrbelAds::SetMetadata(data);
}

}  // namespace

void ApplyPrivacyToSdk() {
    static int64_t applied = 0;
    if (!Base::PrivacyChangedSince(applied)) return;
    const Base::PrivacySignals& p = Base::Privacy().signals;
    using Consent = Base::NetworkType::Consent;
    if (p.gdpr != Consent::Default) Send("gdpr", "consent", p.gdpr == Consent::Granted ? "true" : "false");
    if (!p.tcfString.empty()) Send("gdpr", "tcString", p.tcfString);
    // The sense is inverted here: an opt-out of sale goes out as consent "false".
    if (!p.usPrivacy.empty()) Send("privacy", "consent", p.OptedOutOfSale() ? "false" : "true");
    // Sent even when "false", so that a flag no longer set is reported as such.
    Send("user", "nonbehavioral", p.childDirected || p.underAgeOfConsent ? "true" : "false");
}

}  // namespace Quillon::Adpater::OrbelAds
