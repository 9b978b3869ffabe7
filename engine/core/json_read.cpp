#include "engine/core/json_read.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

namespace {

using json = nlohmann::json;

// Checks depth and syntax without building anything, so a refused document costs no memory.
class DepthCheck : public nlohmann::json_sax<json> {
  public:
    DepthCheck(std::string_view text, int max_depth) : text_(text), max_depth_(max_depth) {}

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) override {
        // The parser counts a column past a lookahead newline as 0 of the next line; the place is
        // counted here instead, as the last character read (the parser's position counts from 1).
        std::string what = e.what();
        if (auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
        if (what.rfind("parse error", 0) == 0)
            if (auto at = what.find(": "); at != std::string::npos) what = what.substr(at + 2);
        error = fmt::format("not valid JSON: parse error at {}: {}",
                            line_and_column(text_, position > 0 ? position - 1 : 0), what);
        return false;
    }

    std::string error;

  private:
    bool open() {
        if (++depth_ <= max_depth_) return true;
        // The SAX interface gives no position here; the bracket that went too deep is found by counting.
        error = fmt::format("nested deeper than {} levels ({})", max_depth_,
                            line_and_column(text_, deepest_open()));
        return false;
    }
    bool close() {
        --depth_;
        return true;
    }
    size_t deepest_open() const {
        int depth = 0;
        bool in_string = false;
        for (size_t i = 0; i < text_.size(); ++i) {
            const char c = text_[i];
            if (in_string) {
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    in_string = false;
            } else if (c == '"') {
                in_string = true;
            } else if (c == '{' || c == '[') {
                if (++depth > max_depth_) return i;
            } else if (c == '}' || c == ']') {
                --depth;
            }
        }
        return text_.size();
    }

    std::string_view text_;
    int max_depth_;
    int depth_ = 0;
};

}  // namespace

std::string line_and_column(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return fmt::format("line {}, column {}", line, column);
}

std::optional<json> parse_json(std::string_view text, std::string& error, int max_depth) {
    DepthCheck check(text, max_depth);
    if (!json::sax_parse(text, &check) || !check.error.empty()) {
        error = check.error.empty() ? "not valid JSON" : check.error;
        return std::nullopt;
    }
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        // The check above accepts exactly what the parser does; this is only a guard.
        error = std::string("not valid JSON: ") + e.what();
        return std::nullopt;
    }
}

}  // namespace engine
