/*
 * Tests curves made of keys, both the values they give over time and the way they are read from
 * JSON. Curves built in code fix the expected numbers first. The reading tests then pass JSON
 * through one helper and compare against the same numbers, so a wrong slope or key order shows up
 * as a wrong value. Bad input must throw a LoadError that names the file, the field and the key.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/animation_curve.h"

using namespace engine;

namespace {

// Runs the codec as a loader would, with a context that already holds a file and a field name.
// Errors build their text from these two, so the expected messages below depend on them. A
// LoadError passes through to the caller.
AnimationCurve read(const json& v) {
    AnimationCurve c;
    ReadContext ctx;
    ctx.file = "curve.json";
    ctx.fields = {"speed_over_time"};
    FieldCodec<AnimationCurve>::read(v, c, ctx);
    return c;
}

}  // namespace

TEST(AnimationCurves, EvaluateInsideAndHoldOutside) {
    struct Case {
        const char* name;
        AnimationCurve curve;
        float at, expected;
    };
    // Hermite between keys: with both slopes zero the middle of (0,0)-(1,1) is 0.5 and a quarter
    // of the way it is 3/16 - 2/64 = 0.15625; a leaving slope of 2 lifts the middle to 0.75.
    const AnimationCurve eased = AnimationCurve::ease_in_out(0, 0, 1, 1);
    const AnimationCurve line = AnimationCurve::linear(0, 2, 1, 4);
    // A key is time, value, slope coming in, slope going out, so the 2 here is the slope leaving
    // the first key.
    const AnimationCurve sloped({{0, 0, 0, 2}, {1, 1, 0, 0}});
    // Each half is eased on its own: 0.75 is midway between the keys (0.5, 1) and (1, 0), which
    // gives 0.5.
    const AnimationCurve three({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
    const Case cases[] = {
        {"eased start", eased, 0, 0},
        {"eased middle", eased, 0.5f, 0.5f},
        {"eased quarter", eased, 0.25f, 0.15625f},
        {"eased end", eased, 1, 1},
        {"eased before", eased, -3, 0},
        {"eased after", eased, 7, 1},
        {"line middle", line, 0.5f, 3},
        {"line quarter", line, 0.25f, 2.5f},
        {"line after", line, 1.5f, 4},
        {"slope middle", sloped, 0.5f, 0.75f},
        {"peak", three, 0.5f, 1},
        {"between peak and end", three, 0.75f, 0.5f},
        {"single key everywhere", AnimationCurve({{0.3f, 5, 0, 0}}), 0.9f, 5},
        {"no keys", AnimationCurve(), 0.5f, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.evaluate(c.at), c.expected, 1e-5f) << c.name;
}

TEST(AnimationCurves, InfiniteSlopeHoldsTheEarlierValue) {
    // Only the slope leaving the first key is infinite. The value stays 1 right up to the next key
    // and jumps to 3 exactly at time 1.
    const AnimationCurve step({{0, 1, 0, INFINITY}, {1, 3, 0, 0}});
    EXPECT_EQ(step.evaluate(0.99f), 1);
    EXPECT_EQ(step.evaluate(1), 3);
}

TEST(AnimationCurves, KeysStaySortedByTime) {
    // The keys are given in reverse and the third falls between them, so both the constructor and
    // add_key have to sort. The added key must end up at index 1.
    AnimationCurve c({{1, 10, 0, 0}, {0, 0, 0, 0}});
    c.add_key(0.5f, 20);
    ASSERT_EQ(c.length(), 3u);
    EXPECT_EQ(c.keys()[1].value, 20);
    EXPECT_NEAR(c.evaluate(0.5f), 20, 1e-6f);
}

TEST(AnimationCurves, ReadFromDataInEitherForm) {
    const AnimationCurve pairs = read(json::parse("[[1, 1], [0, 0]]"));
    ASSERT_EQ(pairs.length(), 2u);
    EXPECT_EQ(pairs.keys()[0].time, 0);
    EXPECT_NEAR(pairs.evaluate(0.25f), 0.15625f, 1e-6f) << "left-out slopes are 0";

    // Each object leaves out one slope. The result is the same curve as the sloped one above, so
    // its middle is again 0.75.
    const AnimationCurve objects =
        read(json::parse(R"([{"time": 0, "value": 0, "out": 2}, {"time": 1, "value": 1, "in": 0}])"));
    EXPECT_NEAR(objects.evaluate(0.5f), 0.75f, 1e-6f);
    const AnimationCurve quads = read(json::parse("[[0, 0, 0, 2], [1, 1, 0, 0]]"));
    EXPECT_NEAR(quads.evaluate(0.5f), 0.75f, 1e-6f);

    const AnimationCurve back = read(FieldCodec<AnimationCurve>::write(objects));
    // Compared exactly, not within a tolerance: writing and reading back must not change the
    // result at all.
    for (float t : {0.1f, 0.5f, 0.9f}) EXPECT_EQ(back.evaluate(t), objects.evaluate(t));
}

TEST(AnimationCurves, BadDataNamesTheKey) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"3", "field 'speed_over_time': expected a list of keys"},
        {"[[0, 1], [2]]", "field 'speed_over_time[1]': a key is [time, value]"},
        {"[[0, \"one\"]]", "field 'speed_over_time[0]': a key holds numbers"},
        {R"([{"time": 0}])", "a key needs \"time\" and \"value\""},
        {R"([{"time": 0, "value": 1, "weight": 2}])", "unknown key field 'weight'"},
        {R"([{"time": "soon", "value": 1}])", "'time' is a number"},
        {"[true]", "a key is [time, value] or an object"},
    };
    // ADD_FAILURE is reached only when read returns without throwing. It does not stop the test,
    // so the remaining cases still run.
    for (const Case& c : cases) {
        try {
            read(json::parse(c.text));
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const LoadError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("curve.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << c.text << "\ngot: " << what;
        }
    }
}
