/*
 * Checks parse_json on input it must refuse: broken syntax, numbers out of range and nesting
 * beyond a limit. A refusal gives an empty result and puts the reason, mostly with line and
 * column, into the error string passed in. The nesting cases build their input with nested() and
 * sit right at the limit and one past it.
 */
#include "engine/core/json_read.h"

#include <gtest/gtest.h>

#include <string>

using engine::parse_json;

namespace {

// nested(2, "1") gives "[[1]]".
std::string nested(int levels, const std::string& inside = "") {
    return std::string(static_cast<size_t>(levels), '[') + inside +
           std::string(static_cast<size_t>(levels), ']');
}

}  // namespace

TEST(JsonRead, SyntaxErrorsNameLineAndColumn) {
    const struct {
        std::string text;
        const char* reported;
    } cases[] = {
        {"{\n  \"a\": 1,\n  \"b\" 2\n}", "not valid JSON: parse error at line 3, column 7"},
        {"[1, 2", "not valid JSON: parse error at line 1, column 6"},
        {"", "not valid JSON: parse error at line 1, column 1"},
        {"{\"n\": 1e309}", "number overflow"},
        {"[1] [2]", "line 1, column 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(parse_json(c.text, error));
        EXPECT_NE(error.find(c.reported), std::string::npos) << error;
        // The JSON library's own exception prefix must not show in the message.
        EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
    }
}

TEST(JsonRead, DocumentsDeeperThanTheLimitAreRefusedWhereTheyGoTooDeep) {
    std::string error;
    const auto at_limit = parse_json(nested(engine::kMaxJsonDepth, "1"), error);
    ASSERT_TRUE(at_limit) << error;
    EXPECT_TRUE(at_limit->is_array());

    EXPECT_FALSE(parse_json(nested(engine::kMaxJsonDepth + 1), error));
    EXPECT_EQ(error, "nested deeper than 256 levels (line 1, column 257)");

    // Objects count as levels too, and brackets inside strings do not.
    std::string objects;
    for (int i = 0; i < 300; ++i) objects += "{\"a[\": ";
    objects += "0" + std::string(300, '}');
    EXPECT_FALSE(parse_json("\n" + objects, error));
    EXPECT_EQ(error, "nested deeper than 256 levels (line 2, column " + std::to_string(256 * 7 + 1) + ")");

    EXPECT_FALSE(parse_json(nested(100000), error));
    EXPECT_NE(error.find("nested deeper than 256 levels"), std::string::npos);
    // The third argument replaces the default limit: a depth equal to it passes, one more is
    // refused.
    EXPECT_TRUE(parse_json(nested(3), error, 3));
    EXPECT_FALSE(parse_json(nested(4), error, 3));
}
