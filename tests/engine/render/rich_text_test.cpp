/*
 * Checks how marked-up text becomes runs of plain text, each with a colour. A table pairs each
 * input with its exact runs, and one loop parses the input and compares text and colour in order.
 * A second test starts from a grey base colour and also checks the call that only drops the tags.
 */
#include <gtest/gtest.h>

#include "engine/render/rich_text.h"

using namespace engine;

TEST(RichText, SplitsIntoColouredRuns) {
    const Color w = Color::white(), red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    };
    const Case cases[] = {
        {"plain", {{"plain", w}}},
        {"Score: <color=#FF0000>12</color> pts", {{"Score: ", w}, {"12", red}, {" pts", w}}},
        {"<color=#FF0000>a<color=#0000FF>b</color>c</color>d",
         {{"a", red}, {"b", blue}, {"c", red}, {"d", w}}},
        {"<color=red>open to the end", {{"open to the end", red}}},
        {"extra</color> close", {{"extra close", w}}},
        {"<b>bold</b> and <i>it</i><size=30>big</size>", {{"bold and itbig", w}}},
        {"<color=#0000FF80>half</color>", {{"half", Color{0, 0, 1, 128 / 255.0f}}}},
        {"<color=#GG0000>kept</color>", {{"<color=#GG0000>kept", w}}},
        {"a < b > c <unknown>", {{"a < b > c <unknown>", w}}},
        {"<color=#FF0000></color>", {}},
    };
    for (const Case& c : cases) {
        const auto runs = parse_rich_text(c.text, w);
        // Stops the test when the counts differ, since the loop below uses one index for both
        // lists and would run past the end of a shorter expected list.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << c.text;
            EXPECT_EQ(runs[i].color, c.runs[i].color) << c.text << " run " << i;
        }
    }
}

TEST(RichText, RunsStartFromTheTextsOwnColour) {
    const Color grey{0.5f, 0.5f, 0.5f, 1};
    const auto runs = parse_rich_text("HP <color=#00FF00>80</color>", grey);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].color, grey);
    EXPECT_EQ(strip_rich_text("HP <color=#00FF00>80</color>/100"), "HP 80/100");
}
