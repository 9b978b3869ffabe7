/*
 * Checks that ArrayUtil::GetIndexOfLowestValue returns the position of the first smallest number
 * in an array, and -1 when no element qualifies.
 */
#include "combat/enemies/ArrayUtil.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct LowestCase {
    const char* what;
    std::vector<float> values;
    int expected;
};

class LowestValue : public testing::TestWithParam<LowestCase> {};

TEST_P(LowestValue, PicksTheFirstSmallestNumber) {
    const LowestCase& c = GetParam();
    EXPECT_EQ(ArrayUtil::GetIndexOfLowestValue(c.values), c.expected) << c.what;
}

// The rows fit a scan that replaces its best only on a strictly lower value. In {3, 1, 1} the
// second 1 is not lower, so index 1 stays. NaN is never lower, so {4, NaN, 7} keeps index 0.
// Infinity is not below the starting value, which gives -1 just as for an empty array.
INSTANTIATE_TEST_SUITE_P(Cases, LowestValue,
                         testing::Values(LowestCase{"ties keep the first position", {3, 1, 1}, 1},
                                         LowestCase{"empty array", {}, -1},
                                         LowestCase{"NaN ahead of numbers", {kNaN, 5, 2}, 2},
                                         LowestCase{"NaN between numbers", {4, kNaN, 7}, 0},
                                         LowestCase{"only NaN", {kNaN, kNaN}, -1},
                                         LowestCase{"infinity alone is never below the start", {kInf}, -1},
                                         LowestCase{"negative values", {0, -2.5f, -2.5f, 3}, 1},
                                         LowestCase{"last is lowest", {9, 8, 7}, 2}),
                         [](const testing::TestParamInfo<LowestCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

}  // namespace
