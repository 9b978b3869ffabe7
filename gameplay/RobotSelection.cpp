/*
 * Answers which robot numbers exist, which are owned and which one to play, reading the saved
 * preferences without writing them. played() relies on owned(), which relies on price_key() for
 * the range check.
 */
#include "gameplay/RobotSelection.h"

namespace robots {

namespace {
// Both tables are indexed by robot number. Raising kCount without adding entries would leave null
// pointers at the end.
const char* const kPriceKeys[kCount] = {nullptr, "Char_01", "Char_02", "Char_03", "Char_04"};
const char* const kNames[kCount] = {"Vanguard", "Cobalt", "Glacier", "Aurora", "Titan"};
}  // namespace

const char* price_key(int n) {
    return n >= 0 && n < kCount ? kPriceKeys[n] : nullptr;
}

const char* name(int n) {
    return n >= 0 && n < kCount ? kNames[n] : "";
}

bool owned(const engine::Prefs& prefs, int n) {
    if (n == 0) return true;
    const char* key = price_key(n);
    // A missing price is not a price of 0: saves that never held the key own nothing by it.
    return key && prefs.has_key(key) && prefs.get_int(key) == 0;
}

int played(const engine::Prefs& prefs, std::string* problem) {
    if (!prefs.has_key(kSelectedKey)) return 0;
    const int32_t n = prefs.get_int(kSelectedKey);
    std::string why;
    // Range comes before ownership so the message fits: 7 is reported as no such robot, while 3
    // without Char_03 at 0 is reported as not owned.
    if (n < 0 || n >= kCount)
        why = "there is no robot " + std::to_string(n) + " (robots are 0 to 4)";
    else if (!owned(prefs, n))
        why = "robot " + std::to_string(n) + " is not owned";
    if (why.empty()) return n;
    if (problem) *problem = "the saved \"SelectedRobot\" is not playable: " + why + "; robot 0 plays instead";
    return 0;
}

}  // namespace robots
