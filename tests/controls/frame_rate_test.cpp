// The two frame-rate read-outs: FPSDisplay's corner label from real time, show_fps's coloured text
// from scaled time, both smoothed over about ten frames.
#include <gtest/gtest.h>

#include "controls/FPSDisplay.h"
#include "controls/show_fps.h"
#include "engine/ui/gui_pass.h"
#include "support/world.h"

using namespace engine;

namespace {

// Turns a rate into the fixed time of a frame: 30 becomes 1/30 of a second.
testing_support::WorldOptions at(double fps) {
    testing_support::WorldOptions o;
    o.frame_time = 1.0 / fps;
    return o;
}

// An EXPECT lets the test go on, so an empty result returns a blank label instead of calling
// front() on an empty vector.
Gui::Label corner_label(testing_support::World& world, Vec2 screen = {1920, 1080}) {
    const std::vector<Gui::Label> labels = run_gui_pass(world.engine(), screen);
    EXPECT_EQ(labels.size(), 1u);
    return labels.empty() ? Gui::Label{} : labels.front();
}

}  // namespace

TEST(FPSDisplayTest, TheLabelIsTwoHundredthsOfTheScreenHighInTheTopLeftCorner) {
    testing_support::World world;
    world.add<FPSDisplay>("Frame Time");
    world.step(300);
    struct Case {
        Vec2 screen;
        int size;
    };
    // The size is two hundredths of the height with the fraction dropped: 1080 gives 21.6 and so
    // 21, while 49 gives 0.98 and so 0.
    const Case cases[] = {{{1920, 1080}, 21}, {{1280, 720}, 14}, {{800, 49}, 0}, {{3840, 2160}, 43}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.y);
        const Gui::Label l = corner_label(world, c.screen);
        EXPECT_EQ(l.x, 0);
        EXPECT_EQ(l.y, 0);
        EXPECT_EQ(l.w, c.screen.x);
        EXPECT_EQ(l.h, c.size);
        EXPECT_EQ(l.style.font_size, c.size);
        EXPECT_EQ(l.style.align, GuiStyle::Align::upper_left);
        EXPECT_EQ(l.style.color, (Color{0, 0, 0.5f, 1}));
        EXPECT_EQ(l.text, "16.7 ms (60 fps)");
    }
}

TEST(FPSDisplayTest, TheFirstFrameReadsTenTimesTooFastThenSettles) {
    testing_support::World world(at(30));
    world.add<FPSDisplay>("Frame Time");
    world.step();
    // The smoothed time starts at zero and takes in a tenth of each difference, so the first 33.3
    // ms frame reads as 3.33 ms. After a hundred more frames the remaining gap is too small to
    // show.
    EXPECT_EQ(corner_label(world).text, "3.3 ms (300 fps)");
    world.step(100);
    EXPECT_EQ(corner_label(world).text, "33.3 ms (30 fps)");
}

TEST(ShowFpsTest, TheRateIsRoundedUpAndColouredByBand) {
    struct Case {
        double fps;
        const char* shown;
        Color colour;
    };
    // Written out, not the component's constants, so a wrong colour there fails here.
    const Color green{0, 1, 0, 1}, yellow{1, 0.92156863f, 0.015686275f, 1}, red{1, 0, 0, 1};
    // The pair 39.5 and 39 pins the lower edge: the first is shown as 40 in yellow, the second
    // stays red.
    const Case cases[] = {
        {45, "45", yellow}, {50, "50", green}, {39.5, "40", yellow},
        {60, "60", green},  {30, "30", red},   {39, "39", red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        testing_support::World world(at(c.fps));
        SceneObject& o = world.create("FPS");
        Text& text = o.add_component<Text>();
        o.add_component<show_fps>();
        world.step(400);
        EXPECT_EQ(text.text, c.shown);
        EXPECT_EQ(text.color, c.colour);
        EXPECT_EQ(world.engine().app().target_frame_rate(), 60);
    }
}

TEST(FrameRatePause, ShowFpsClimbsWhileFPSDisplayKeepsTheRealRate) {
    testing_support::World world;
    world.add<FPSDisplay>("Frame Time");
    SceneObject& o = world.create("FPS");
    Text& text = o.add_component<Text>();
    o.add_component<show_fps>();
    world.step(300);
    ASSERT_EQ(text.text, "60");

    // Scaled frame time drops to almost nothing, so its smoothed value shrinks by about a tenth
    // each frame and the shown rate grows nearly threefold in ten frames.
    Time::set_scale(0.000001f);
    double last = 60;
    for (int i = 0; i < 5; ++i) {
        world.step(10);
        const double shown = std::stod(text.text);
        EXPECT_GT(shown, last);
        EXPECT_EQ(text.color, (Color{0, 1, 0, 1}));
        last = shown;
    }
    world.step(300);
    // Once settled, the rate is 60 divided by the scale of 0.000001, within a tenth of a percent;
    // the other label uses real time and is unaffected.
    EXPECT_NEAR(std::stod(text.text), 60e6, 60e6 * 1e-3);
    EXPECT_EQ(corner_label(world).text, "16.7 ms (60 fps)");
}

TEST(ShowFpsTest, WithoutItsTextItSaysSoAndRunsOn) {
    testing_support::World world;
    world.add<show_fps>("FPS");
    world.step(3);
    EXPECT_TRUE(world.log().contains("show_fps on 'FPS': no text"));
}
