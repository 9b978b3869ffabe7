/*
 * Checks the random number generator by drawing many numbers and testing what must hold for each
 * one. Draws stay inside the asked range, a range with no room gives back its low end, and equal
 * seeds give equal sequences. Fixed seeds make a failure repeatable.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

using engine::Random;

TEST(Random, IntegerRangeExcludesTheUpperEndEvenForTheWidestRanges) {
    constexpr int min = std::numeric_limits<int>::min();
    constexpr int max = std::numeric_limits<int>::max();
    // The last two spans, 2^32 - 1 and 2^31, do not fit in an int, so a plain hi - lo would
    // overflow.
    const std::pair<int, int> ranges[] = {{0, 3},         {-5, -2},   {min, min + 2},
                                          {max - 2, max}, {min, max}, {-1, max}};
    Random random(7);
    for (const auto& [lo, hi] : ranges) {
        SCOPED_TRACE(std::to_string(lo) + ".." + std::to_string(hi));
        for (int i = 0; i < 2000; ++i) {
            const int v = random.range(lo, hi);
            ASSERT_GE(v, lo);
            ASSERT_LT(v, hi);
        }
    }
}

TEST(Random, SmallIntegerRangeYieldsEveryValue) {
    Random random(3);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) seen.insert(random.range(-2, 3));
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
}

TEST(Random, EmptyOrReversedRangeReturnsLow) {
    Random random(1);
    EXPECT_EQ(random.range(4, 4), 4);
    EXPECT_EQ(random.range(4, -9), 4);
    EXPECT_EQ(random.range(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(random.range(2.5f, -1.0f), 2.5f);
}

TEST(Random, FloatRangeStaysInsideEvenWhenTheSpanOverflows) {
    constexpr float big = std::numeric_limits<float>::max();
    // For the third range hi - lo is infinite in float. 1.0000001f is the next float after 1, so
    // only the two ends can come back, which is why the upper check allows hi.
    const std::pair<float, float> ranges[] = {{0.0f, 1.0f}, {-3.0f, -2.0f}, {-big, big}, {1.0f, 1.0000001f}};
    Random random(11);
    for (const auto& [lo, hi] : ranges) {
        SCOPED_TRACE(std::to_string(lo) + ".." + std::to_string(hi));
        for (int i = 0; i < 2000; ++i) {
            const float v = random.range(lo, hi);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
        }
    }
}

TEST(Random, SameSeedReplaysTheSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.range(0, 1000000);
        EXPECT_EQ(x, b.range(0, 1000000));
        differs |= x != c.range(0, 1000000);
        EXPECT_EQ(a.value(), b.value());
        // Thrown away to keep c drawing in step with a and b, so that only the seed can explain a
        // difference.
        c.value();
    }
    EXPECT_TRUE(differs);
    a.seed(5);
    b.seed(5);
    EXPECT_EQ(a.range(0, 1000000), b.range(0, 1000000));
}
