#pragma once
// "Did you mean" for names a person typed: the nearest candidate by edit distance.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Case-insensitive edit distance (insertions, deletions, substitutions).
size_t edit_distance(std::string_view a, std::string_view b);
// The candidate nearest to `word`, or "" when none is near enough to be a likely slip.
std::string nearest_name(std::string_view word, const std::vector<std::string>& candidates);
// "; did you mean 'X'?" or "".
std::string did_you_mean(std::string_view word, const std::vector<std::string>& candidates);
// "a, b, c" (the first `limit` of them, then "...").
std::string join_names(const std::vector<std::string>& names, size_t limit = 40);

}  // namespace engine
