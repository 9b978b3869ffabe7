#pragma once
// The five robots: their names, who owns which, and the one the player plays, saved under
// "SelectedRobot". Robot 0 is always owned; robots 1 to 4 are owned once their price key
// ("Char_01" to "Char_04") holds 0. Each robot has its own looks and its own traits in play.
#include <cstdint>
#include <string>

#include "engine/core/prefs.h"

namespace robots {

constexpr int kCount = 5;
constexpr const char* kSelectedKey = "SelectedRobot";

// What a robot changes in play, in all three forms. Robot 0's change nothing.
struct Traits {
    float armour = 0;   // share of each hit's damage shrugged off
    float damage = 1;   // factor on the damage of shots and missiles
    int32_t salvo = 1;  // missile volleys per press of MISSILE
};
// The traits of robot n; robot 0's for a number that names no robot.
Traits traits(int n);
// The garage card's lines for them, such as "Armour 25%\nDamage +0%\nMissiles x1".
std::string traits_card(int n);

// "Char_01" to "Char_04" for robots 1 to 4; null for robot 0 and any other number.
const char* price_key(int n);
// The robot's name in the garage and the menu; "" for a number that names no robot.
const char* name(int n);
bool owned(const engine::Prefs& prefs, int n);

// The robot to dress the forms in: the saved selection, or robot 0 when none is saved. A selection that
// names no owned robot is an error saying why, and robot 0 plays instead (`value_or(0)`). Nothing is
// written: a bad value stays for the menu to replace when the player selects again.
engine::Result<int> played(const engine::Prefs& prefs);

}  // namespace robots
