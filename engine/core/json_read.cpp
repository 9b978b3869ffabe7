#include "engine/core/json_read.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace engine {

namespace {

using json = nlohmann::json;

// Checks depth and syntax without building anything, so a refused document costs no memory.
class DepthCheck : public nlohmann::json_sax<json> {
  public:
    DepthCheck(std::string_view text, int max_depth) : text_(text), max_depth_(max_depth) {}

    // The deepest nesting of brackets outside strings, counted up to one level past `limit`.
    static int deepest(std::string_view text, int limit) { return scan(text, limit).second; }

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
        offset = position > 0 ? position - 1 : 0;
        error = fmt::format("not valid JSON: parse error at {}: {}", line_and_column(text_, offset), what);
        return false;
    }

    std::string error;
    size_t offset = 0;  // where the error is

  private:
    bool open() {
        if (++depth_ <= max_depth_) return true;
        // The SAX interface gives no position here; the bracket that went too deep is found by counting.
        offset = deepest_open();
        error = fmt::format("nested deeper than {} levels ({})", max_depth_, line_and_column(text_, offset));
        return false;
    }
    bool close() {
        --depth_;
        return true;
    }
    size_t deepest_open() const { return scan(text_, max_depth_).first; }

    // Where the first bracket deeper than `limit` opens (or the end), and the depth reached.
    static std::pair<size_t, int> scan(std::string_view text, int limit) {
        int depth = 0, deepest = 0;
        bool in_string = false;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (in_string) {
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    in_string = false;
            } else if (c == '"') {
                in_string = true;
            } else if (c == '{' || c == '[') {
                deepest = std::max(deepest, ++depth);
                if (depth > limit) return {i, deepest};
            } else if (c == '}' || c == ']') {
                --depth;
            }
        }
        return {text.size(), deepest};
    }

    std::string_view text_;
    int max_depth_;
    int depth_ = 0;
};

}  // namespace

TextPlace place_in(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    TextPlace at;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++at.line;
            at.column = 1;
        } else {
            ++at.column;
        }
    }
    return at;
}

std::string line_and_column(std::string_view text, size_t offset) {
    const TextPlace at = place_in(text, offset);
    return fmt::format("line {}, column {}", at.line, at.column);
}

Result<json> parse_json(std::string_view text, int max_depth) {
    // The common case costs one parse: a scan of the brackets bounds the depth (exact for any
    // document the parser accepts), then the parser builds the value. Anything refused goes through
    // the checking pass, which says what is wrong and where.
    if (DepthCheck::deepest(text, max_depth) <= max_depth) {
        json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (!doc.is_discarded()) return doc;
    }
    DepthCheck check(text, max_depth);
    if (!json::sax_parse(text, &check) || !check.error.empty()) {
        if (check.error.empty()) return Error("not valid JSON");
        const TextPlace at = place_in(text, check.offset);
        ErrorContext where;
        where.line = at.line;
        where.column = at.column;
        return Error(check.error, where);
    }
    return Error("not valid JSON");  // the check accepts exactly what the parser does; only a guard
}

Result<json> parse_json_file(std::string_view text, const std::string& file, int max_depth) {
    Result<json> doc = parse_json(text, max_depth);
    if (doc) return doc;
    ErrorContext where = doc.error().where();
    where.file = file;
    return Error(file + ": " + doc.message(), where);
}

}  // namespace engine
