/*
 * Scans the text once from left to right and cuts it into runs, using a stack of colours whose top
 * applies to the text being gathered. Opening a colour pushes and closing it pops, and both first
 * flush what was gathered, so that text keeps the colour it was written under. Stripping is the
 * same parse with the colours thrown away, so both functions agree on what counts as a tag.
 */
#include "engine/render/rich_text.h"

#include <cstdlib>
#include <optional>
#include <utility>

namespace engine {

namespace {

// No value means the caller leaves the whole tag in the text. Names match in lower case only;
// #FF8000 gives 1, 0.502, 0 with alpha 1.
std::optional<Color> parse_color_value(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        const std::string hex(v.substr(1));
        // Digits are checked first because strtol would accept a sign or stop silently at a bad
        // character.
        if ((hex.size() != 6 && hex.size() != 8) ||
            hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return std::nullopt;
        auto byte = [&](size_t at) {
            return static_cast<float>(std::strtol(hex.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
        };
        return Color{byte(0), byte(2), byte(4), hex.size() == 8 ? byte(6) : 1.0f};
    }
    static const std::pair<const char*, Color> names[] = {
        {"red", Color::red()},
        {"green", Color{0, 0.5f, 0, 1}},
        {"blue", Color::blue()},
        {"white", Color::white()},
        {"black", Color::black()},
        {"yellow", Color{1, 0.92f, 0.016f, 1}},
        {"cyan", Color{0, 1, 1, 1}},
        {"magenta", Color{1, 0, 1, 1}},
        {"orange", Color{1, 0.65f, 0, 1}},
        {"grey", Color{0.5f, 0.5f, 0.5f, 1}},
        {"gray", Color{0.5f, 0.5f, 0.5f, 1}},
        {"lime", Color::green()},
    };
    for (const auto& [name, c] : names)
        if (v == name) return c;
    return std::nullopt;
}

bool is_style_tag(std::string_view tag) {
    for (std::string_view t : {"b", "/b", "i", "/i", "/size"})
        if (tag == t) return true;
    return tag.rfind("size=", 0) == 0;
}

}  // namespace

std::vector<TextRun> parse_rich_text(std::string_view text, const Color& base) {
    std::vector<TextRun> runs;
    std::vector<Color> stack{base};
    std::string current;
    auto flush = [&] {
        if (current.empty()) return;
        // An empty colour pair between two words leaves one run, not two.
        if (!runs.empty() && runs.back().color == stack.back())
            runs.back().text += current;
        else
            runs.push_back({current, stack.back()});
        current.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                if (tag.rfind("color=", 0) == 0) {
                    if (auto c = parse_color_value(tag.substr(6))) {
                        flush();
                        stack.push_back(*c);
                        i = close + 1;
                        continue;
                    }
                } else if (tag == "/color") {
                    flush();
                    // The base colour is never popped, so a stray closing tag is harmless and
                    // stack.back() stays valid.
                    if (stack.size() > 1) stack.pop_back();
                    i = close + 1;
                    continue;
                } else if (is_style_tag(tag)) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only the '<' itself is given up as text; scanning resumes right after it, so a real tag
        // further on is still found.
        current += text[i++];
    }
    flush();
    return runs;
}

std::string strip_rich_text(std::string_view text) {
    std::string out;
    for (const TextRun& r : parse_rich_text(text, Color::white())) out += r.text;
    return out;
}

}  // namespace engine
