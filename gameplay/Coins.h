#pragma once
// The player's coin balance, saved under "TotalEarnings".
#include <algorithm>
#include <cstdint>

#include "engine/core/prefs.h"

namespace coins {

constexpr const char* kBalanceKey = "TotalEarnings";

// Adds `amount` to the balance and returns the new one. Summed wide: a damaged balance must not
// overflow.
inline int32_t pay(engine::Prefs& prefs, int64_t amount) {
    const int64_t balance = static_cast<int64_t>(prefs.get_int(kBalanceKey)) + amount;
    prefs.set_int(kBalanceKey, static_cast<int32_t>(std::clamp<int64_t>(balance, INT32_MIN, INT32_MAX)));
    return prefs.get_int(kBalanceKey);
}

}  // namespace coins
