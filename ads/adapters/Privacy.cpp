/*
 * Holds the process-wide privacy signals, with a version number by which each SDK's adapters
 * notice a change.
 */
#include "ads/adapters/Privacy.h"

namespace Quillon::Base {

namespace {

PrivacyState& state() {
    static PrivacyState s;
    return s;
}

}  // namespace

const PrivacyState& Privacy() {
    return state();
}

void SetPrivacy(const PrivacySignals& signals) {
    state().signals = signals;
    state().set = true;
    ++state().version;
}

bool PrivacyChangedSince(int64_t& applied) {
    if (!state().set || state().version == applied) return false;
    applied = state().version;
    return true;
}

void ResetPrivacy() {
    state().signals = PrivacySignals{};
    state().set = false;
    // Counts on instead of restarting at 0, so a later SetPrivacy cannot repeat a version that was
    // already applied.
    ++state().version;
}

}  // namespace Quillon::Base
