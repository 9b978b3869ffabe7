#pragma once
// The player's privacy choices as the networks receive them. The mediation sets them (at start-up
// from the saves, and whenever the game changes them); adapters read them when they apply them to
// their SDK or build a request.
#include <cstdint>
#include <string>

#include "ads/mediation/base/NetworkType.h"

namespace Quillon::Base {

struct PrivacySignals {
    NetworkType::Consent gdpr = NetworkType::Consent::Default;
    std::string tcfString;           // the IAB TCF consent string, passed through unread
    std::string usPrivacy;           // the US privacy (CCPA) string, such as "1YNN"
    bool childDirected = false;      // the app is directed at children (COPPA)
    bool underAgeOfConsent = false;  // the player is under the age of consent
    bool operator==(const PrivacySignals&) const = default;
    // The US privacy string says the player opted out of the sale of data ("1YYN": third letter Y).
    bool OptedOutOfSale() const {
        return usPrivacy.size() >= 3 && (usPrivacy[2] == 'Y' || usPrivacy[2] == 'y');
    }
};

// The signals of now; `version` grows at every change, so an adapter can tell what it applied.
struct PrivacyState {
    PrivacySignals signals;
    bool set = false;     // false: never set, the configuration's consent alone holds
    int64_t version = 0;  // grows at every change, a reset included
};
const PrivacyState& Privacy();
void SetPrivacy(const PrivacySignals& signals);
void ResetPrivacy();  // for tests: never set
// True once for each change of the signals since `applied` (which it moves on): an SDK that keeps
// the signals is handed them once per change, whichever of its adapters asks.
bool PrivacyChangedSince(int64_t& applied);

}  // namespace Quillon::Base
