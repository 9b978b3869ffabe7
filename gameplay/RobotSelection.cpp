#include "gameplay/RobotSelection.h"

#include <fmt/format.h>

namespace robots {

namespace {
const char* const kPriceKeys[kCount] = {nullptr, "Char_01", "Char_02", "Char_03", "Char_04"};
const char* const kNames[kCount] = {"Vanguard", "Cobalt", "Glacier", "Aurora", "Titan"};
// Each step up the price list is worth having: Cobalt takes hits, Glacier hits harder, Aurora fires
// three missiles a press, Titan has a share of all three.
const Traits kTraits[kCount] = {
    {0.0f, 1.0f, 1}, {0.25f, 1.0f, 1}, {0.1f, 1.3f, 1}, {0.15f, 1.15f, 3}, {0.3f, 1.35f, 2}};
}  // namespace

Traits traits(int n) {
    return n >= 0 && n < kCount ? kTraits[n] : kTraits[0];
}

std::string traits_card(int n) {
    const Traits t = traits(n);
    return fmt::format("Armour {:.0f}%\nDamage +{:.0f}%\nMissiles x{}", t.armour * 100, (t.damage - 1) * 100,
                       t.salvo);
}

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

engine::Result<int> played(const engine::Prefs& prefs) {
    if (!prefs.has_key(kSelectedKey)) return 0;
    const int32_t n = prefs.get_int(kSelectedKey);
    std::string why;
    if (n < 0 || n >= kCount)
        why = "there is no robot " + std::to_string(n) + " (robots are 0 to 4)";
    else if (!owned(prefs, n))
        why = "robot " + std::to_string(n) + " is not owned";
    if (why.empty()) return n;
    return engine::Error("the saved \"SelectedRobot\" is not playable: " + why + "; robot 0 plays instead");
}

}  // namespace robots
