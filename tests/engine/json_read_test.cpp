/*
 * Checks how parse_json() refuses a text: for a syntax error with its line and column, and for
 * nesting past a depth limit with the place where the limit was crossed. A small helper builds
 * towers of brackets, so the limit can be met exactly and passed by one.
 */
#include "engine/core/json_read.h"

#include <gtest/gtest.h>

#include <string>

using engine::parse_json;

namespace {

// nested(3, "1") gives "[[[1]]]", which is three levels deep.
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
        const auto doc = parse_json(c.text);
        EXPECT_FALSE(doc);
        const std::string error = doc.message();
        EXPECT_NE(error.find(c.reported), std::string::npos) << error;
        // The library's own prefix must not leak into the message.
        EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
    }
}

TEST(JsonRead, DocumentsDeeperThanTheLimitAreRefusedWhereTheyGoTooDeep) {
    const auto at_limit = parse_json(nested(engine::kMaxJsonDepth, "1"));
    ASSERT_TRUE(at_limit) << at_limit.message();
    EXPECT_TRUE(at_limit->is_array());

    const auto past_limit = parse_json(nested(engine::kMaxJsonDepth + 1));
    EXPECT_FALSE(past_limit);
    EXPECT_EQ(past_limit.message(), "nested deeper than 256 levels (line 1, column 257)");

    // Objects count as levels too, and brackets inside strings do not.
    std::string objects;
    // Each level is seven characters long, so 256 of them fill 1792 columns and the one too many
    // opens at 1793. The bracket in the key would double the count if strings were not skipped.
    for (int i = 0; i < 300; ++i) objects += "{\"a[\": ";
    objects += "0" + std::string(300, '}');
    const auto deep_objects = parse_json("\n" + objects);
    EXPECT_FALSE(deep_objects);
    EXPECT_EQ(deep_objects.message(),
              "nested deeper than 256 levels (line 2, column " + std::to_string(256 * 7 + 1) + ")");

    const auto very_deep = parse_json(nested(100000));
    EXPECT_FALSE(very_deep);
    EXPECT_NE(very_deep.message().find("nested deeper than 256 levels"), std::string::npos);
    // The second argument replaces the default limit, and a depth equal to it is still allowed.
    EXPECT_TRUE(parse_json(nested(3), 3));
    EXPECT_FALSE(parse_json(nested(4), 3));
}
