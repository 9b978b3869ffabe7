/*
 * Finds likely intended names for a mistyped one and words the hint. did_you_mean() formats what
 * nearest_name() picks by edit_distance(), and an empty string means no hint at every step.
 */
#include "engine/core/suggest.h"

#include <algorithm>
#include <cctype>

namespace engine {

size_t edit_distance(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // One row of the distance table is enough; `diagonal` saves the upper-left value before it is
    // overwritten. "cat" against "cut" ends at 1.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string nearest_name(std::string_view word, const std::vector<std::string>& candidates) {
    // A slip is a few letters, never most of the word.
    const size_t allowed = std::max<size_t>(2, word.size() / 3);
    std::string best;
    // Starting one past the limit lets a single test enforce it: nine letters allow 3, so this
    // starts at 4. On a tie the earlier candidate stays.
    size_t best_distance = allowed + 1;
    for (const auto& c : candidates) {
        if (c == word) continue;
        const size_t d = edit_distance(word, c);
        if (d < best_distance) {
            best_distance = d;
            best = c;
        }
    }
    return best;
}

std::string did_you_mean(std::string_view word, const std::vector<std::string>& candidates) {
    const std::string n = nearest_name(word, candidates);
    return n.empty() ? std::string() : "; did you mean '" + n + "'?";
}

std::string join_names(const std::vector<std::string>& names, size_t limit) {
    std::string out;
    for (size_t i = 0; i < names.size() && i < limit; ++i) out += (i ? ", " : "") + names[i];
    if (names.size() > limit) out += ", ...";
    return out;
}

}  // namespace engine
