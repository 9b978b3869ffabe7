#pragma once
// What each fuzz target feeds its bytes to. The tests run the held crash inputs through the same
// functions, so an input that once crashed a loader stays a test case.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// The targets' names, as ./scripts/fuzz takes them.
const std::vector<std::string>& targets();

// Feeds one input to the named target's loader. Returns false for an unknown target; a loader that
// refuses the input is no failure, only a crash or a sanitizer report is.
bool run(const std::string& target, const uint8_t* data, size_t size);

}  // namespace fuzz
