// The portable number conversions give the standard library's answers, text for text, so a mesh
// name or a parsed option is the same in every build.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "engine/core/compat.h"
#include "engine/core/compat_detail.h"

namespace {

// Gives the reference text for a number. The conversion adds no terminating zero, so the string's
// end is taken from the returned pointer.
template <typename T>
std::string standard_text(T v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <typename T>
std::string portable_text(T v) {
    char buf[64];
    const auto r = engine::compat_detail::to_chars(buf, buf + sizeof buf, v);
    // 64 characters hold the shortest form of any float or double, so an error here means the
    // conversion itself failed.
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

// An unsigned integer as wide as T, for comparing values bit by bit: 0 and -0 are equal as numbers
// but differ here.
template <typename T>
using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;

template <typename T>
void expect_same_parse(const std::string& text) {
    // Both start at 7 because a parse that matches nothing leaves its value alone. For "abc" the
    // two must still hold 7.
    T standard = T(7), portable = T(7);
    const auto s = std::from_chars(text.data(), text.data() + text.size(), standard);
    const auto p = engine::compat_detail::from_chars(text.data(), text.data() + text.size(), portable);
    EXPECT_EQ(p.ec, s.ec) << "'" << text << "'";
    // Where parsing stops must agree too: "12abc" ends after 2 characters, and "1e+" after 1, as
    // the exponent has no digits.
    EXPECT_EQ(p.ptr - text.data(), s.ptr - text.data()) << "'" << text << "'";
    // A NaN may carry different sign or payload bits, so only being NaN is compared.
    if (std::isnan(standard))
        EXPECT_TRUE(std::isnan(portable)) << "'" << text << "'";
    else
        EXPECT_EQ(engine::bit_cast<Bits<T>>(portable), engine::bit_cast<Bits<T>>(standard))
            << "'" << text << "'";
}

TEST(Compat, ParsesNumbersAsTheStandardLibraryDoes) {
    // Each text is parsed at both widths because their ranges differ: 3.4028236e38 overflows a
    // float and 1e-46 is too small for one, yet both are ordinary doubles.
    for (const char* text : {"1.5",          "-0",     "0",         "42",
                             "1e",           "1e+",    "1e-3",      "1E5",
                             ".5",           "5.",     ".",         "-.5",
                             "+1",           " 1",     "-",         "",
                             "abc",          "inf",    "-INF",      "infinity",
                             "infinit",      "nan",    "NaN(12ab)", "nan(",
                             "1e400",        "-1e400", "1e-400",    "0x1p3",
                             "3.4028236e38", "1e-40",  "1e-46",     "0.30000000000000004",
                             "12abc",        "1.2.3",  "007"}) {
        expect_same_parse<float>(text);
        expect_same_parse<double>(text);
    }
}

TEST(Compat, WritesTheShortestTextAsTheStandardLibraryDoes) {
    for (float v : {0.0f,      -0.0f, 1.0f,       0.5f,        0.1f,     -2.75f,        100000.0f,
                    123456.0f, 1e10f, 1e-5f,      0.001f,      1e-7f,    3.4028235e38f, 1.17549435e-38f,
                    1e-45f,    12.5f, 1234567.0f, 16777216.0f, INFINITY, -INFINITY})
        EXPECT_EQ(portable_text(v), standard_text(v)) << v;
    for (double v : {0.1, 1e100, 1e-300, 123456789012345.0, 0.30000000000000004, 5e-324, 1e21, 1e22})
        EXPECT_EQ(portable_text(v), standard_text(v)) << v;
    // NaN is held to a fixed text instead of the library's output.
    EXPECT_EQ(portable_text(std::nanf("")), "nan");
}

TEST(Compat, WritesAndReadsBackAnyNumberAsTheStandardLibraryDoes) {
    // The fixed seed repeats the same numbers on every run, so a failure can be reproduced.
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        // Random bits, not random values, spread the samples over all exponents, including
        // subnormals.
        const auto bits = static_cast<uint32_t>(random());
        const float f = engine::bit_cast<float>(bits);
        if (std::isnan(f)) continue;
        const std::string text = standard_text(f);
        ASSERT_EQ(portable_text(f), text) << bits;
        expect_same_parse<float>(text);
    }
    for (int i = 0; i < 50000; ++i) {
        const double d = engine::bit_cast<double>(random());
        if (std::isnan(d)) continue;
        ASSERT_EQ(portable_text(d), standard_text(d));
    }
}

TEST(Compat, RefusesATextTooLongForTheBuffer) {
    char buf[3];
    // "0.125" needs five characters and the buffer has three. The returned pointer must then be
    // the buffer's end.
    const auto r = engine::compat_detail::to_chars(buf, buf + sizeof buf, 0.125f);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, buf + sizeof buf);
}

}  // namespace
