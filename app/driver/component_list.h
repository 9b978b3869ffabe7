#pragma once
// The component reference: every registered type with its fields and callable methods, read from the
// type registry (robot-game --list-components; docs/COMPONENTS.md is its output).
#include <iosfwd>
#include <string>

namespace robot_game {

// All types, or the one named (with the records and enumerations its fields use). Returns the exit
// status: 1 for an unknown type.
int list_components(const std::string& type, std::ostream& out, std::ostream& err);

}  // namespace robot_game
