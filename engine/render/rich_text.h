#pragma once
// Rich-text colour tags as UI texts carry them: <color=#RRGGBB>...</color> (also #RRGGBBAA and a
// few colour names), nested. Bold, italic and size tags are dropped; anything else stays as text.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct TextRun {
    std::string text;
    Color color;
};

// Splits `text` into runs of one colour each, starting from `base`.
std::vector<TextRun> parse_rich_text(std::string_view text, const Color& base);
// The text without its tags.
std::string strip_rich_text(std::string_view text);

}  // namespace engine
