// Rect placement in pixels, the immediate-mode pass, and sprites read from image files.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/engine.h"
#include "engine/ui/gui.h"
#include "engine/ui/gui_pass.h"
#include "engine/ui/ui.h"
#include "support/world.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

using namespace engine;
using testing_support::TempDir;
using testing_support::World;

namespace {

// Input for one UIRect. The defaults give a 100 by 100 rect centred in its parent, so a row of the
// table writes only what differs, and {} is the centred case.
struct Place {
    Vec2 anchor{0.5f, 0.5f}, offset{0, 0}, size{100, 100}, pivot{0.5f, 0.5f};
};

UIRect& place(SceneObject& o, const Place& p) {
    auto& r = o.add_component<UIRect>();
    r.anchor = p.anchor;
    r.offset = p.offset;
    r.size = p.size;
    r.pivot = p.pivot;
    return r;
}

// x and y are the lower-left corner with y growing upwards: a rect pinned to the bottom-left
// corner with an offset of 20 units is expected at y 30 at 1.5 pixels a unit.
void expect_rect(const UIRect::ScreenRect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.w, w);
    EXPECT_FLOAT_EQ(r.h, h);
}

class Hud : public Behaviour {
  public:
    std::string text;
    void on_gui(Gui& gui) override {
        // 210 is the label's width of 200 plus a margin of 10, which places it at x 1070 on a
        // screen 1280 wide.
        gui.label(gui.screen_width() - 210, 10, 200, 30, text, {.font_size = 20});
    }
};

}  // namespace

ENGINE_COMPONENT(Hud, "UiTestHud") {}

namespace {

// The types this file describes, registered by each test that uses them.
void register_test_types() {
    engine::register_type<Hud>();
}

}  // namespace

TEST(UIRect, PlacesItselfByAnchorPivotAndOffsetScaledByTheReferenceHeight) {
    // x, y, w and h are the expected pixels. The scale is the screen height divided by 720: at
    // 1920x1080 it is 1.5, so 100 units become 150 pixels and the centred rect starts at (1920 -
    // 150) / 2 = 885. At 2560x720 it stays 1, and the rect on the right edge starts at 2560 - 100
    // = 2460.
    struct Case {
        const char* what;
        Vec2 screen;
        Place rect;
        float x, y, w, h;
    };
    // The canvas's reference is 1280x720.
    const Case cases[] = {
        {"centred at reference size", {1280, 720}, {}, 590, 310, 100, 100},
        {"centred on a larger screen", {1920, 1080}, {}, 885, 465, 150, 150},
        {"bottom-left corner", {1920, 1080}, {{0, 0}, {10, 20}, {100, 50}, {0, 0}}, 15, 30, 150, 75},
        {"top-right corner", {1280, 720}, {{1, 1}, {-10, -10}, {200, 40}, {1, 1}}, 1070, 670, 200, 40},
        {"wider screen keeps the height's scale",
         {2560, 720},
         {{1, 0.5f}, {0, 0}, {100, 100}, {1, 0.5f}},
         2460,
         310,
         100,
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        SceneObject& canvas = world.create("Canvas");
        canvas.add_component<Canvas>().reference_size = {1280, 720};
        SceneObject& o = world.create("Rect", &canvas);
        expect_rect(place(o, c.rect).screen_rect(c.screen), c.x, c.y, c.w, c.h);
    }
}

TEST(UIRect, ANestedRectIsPlacedInItsParentsRect) {
    World world;
    SceneObject& canvas = world.create("Canvas");
    canvas.add_component<Canvas>().reference_size = {1280, 720};
    SceneObject& panel = world.create("Panel", &canvas);
    place(panel, {{0, 0}, {100, 100}, {400, 200}, {0, 0}});  // 100..500 x 100..300 at scale 1
    SceneObject& holder = world.create("Holder", &panel);    // no rect: its children use the panel's
    SceneObject& button = world.create("Button", &holder);
    // Anchor and pivot are both the upper-right corner, so the button's corner meets the panel's
    // at (500, 300) and its lower left is (500 - 50, 300 - 20) = (450, 280). A screen of 2560x1440
    // doubles all four numbers.
    place(button, {{1, 1}, {0, 0}, {50, 20}, {1, 1}});
    expect_rect(button.get_component<UIRect>()->screen_rect({1280, 720}), 450, 280, 50, 20);
    expect_rect(button.get_component<UIRect>()->screen_rect({2560, 1440}), 900, 560, 100, 40);
}

// The design frame fits into the safe area whatever the screen's shape; controls hang from the safe
// area's edges, and a fill rect covers the whole screen while its children keep to the safe area.
TEST(UIRect, LaysOutInsideTheSafeAreaAndAFillRectCoversTheWholeScreen) {
    struct Case {
        const char* what;
        UiScreen screen;
        ScreenRect corner, panel, in_panel;  // a top-right control, a fill panel, a bottom-left child of it
    };
    auto screen = [](float w, float h, ScreenInsets safe) {
        UiScreen s(w, h);
        s.safe = safe;
        return s;
    };
    // The canvas's reference is 1920x1080; the control is 200x100 units, the child 100x50.
    const Case cases[] = {
        {"the reference screen",
         screen(1920, 1080, {}),
         {1720, 980, 200, 100},
         {0, 0, 1920, 1080},
         {0, 0, 100, 50}},
        {"a 19.5:9 phone with notches on both sides: the height decides, the sides move in",
         screen(2532, 1170, {132, 132, 0, 0}),
         {2183.3333f, 1061.6667f, 216.66667f, 108.33334f},
         {0, 0, 2532, 1170},
         {132, 0, 108.33334f, 54.166668f}},
        {"a 4:3 tablet: the width decides, the extra height is above and below",
         screen(2048, 1536, {}),
         {2048 - 213.33334f, 1536 - 106.66667f, 213.33334f, 106.66667f},
         {0, 0, 2048, 1536},
         {0, 0, 106.66667f, 53.333336f}},
        {"an inset kept clear at the bottom",
         screen(1920, 1200, {0, 0, 0, 120}),
         {1720, 1100, 200, 100},
         {0, 0, 1920, 1200},
         {0, 120, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        SceneObject& canvas = world.create("Canvas");
        canvas.add_component<Canvas>();
        SceneObject& corner = world.create("Corner", &canvas);
        SceneObject& panel = world.create("Panel", &canvas);
        place(panel, {}).fill = true;
        SceneObject& child = world.create("Child", &panel);
        auto ex = [&](const ScreenRect& r, const ScreenRect& want) {
            EXPECT_NEAR(r.x, want.x, 0.01f);
            EXPECT_NEAR(r.y, want.y, 0.01f);
            EXPECT_NEAR(r.w, want.w, 0.01f);
            EXPECT_NEAR(r.h, want.h, 0.01f);
        };
        ex(place(corner, {{1, 1}, {0, 0}, {200, 100}, {1, 1}}).screen_rect(c.screen), c.corner);
        ex(panel.get_component<UIRect>()->screen_rect(c.screen), c.panel);
        ex(place(child, {{0, 0}, {0, 0}, {100, 50}, {0, 0}}).screen_rect(c.screen), c.in_panel);
    }
}

TEST(Gui, ThePassCallsEveryLiveBehaviourAndReturnsItsLabels) {
    register_test_types();
    World world;
    auto& a = world.add<Hud>("Score");
    a.text = "Score 10";
    auto& b = world.add<Hud>("Hidden");
    b.text = "not shown";
    // Two ways to drop out of the pass are covered: this one disables the component, the next
    // deactivates its object.
    b.set_enabled(false);
    auto& c = world.add<Hud>("Inactive");
    c.text = "not shown either";
    c.object().set_active(false);
    world.step();

    const auto labels = run_gui_pass(world.engine(), {1280, 720});
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "Score 10");
    EXPECT_FLOAT_EQ(labels[0].x, 1070);
    EXPECT_EQ(labels[0].style.font_size, 20);
}

TEST(Sprite, LoadsAPngAndRejectsWhatIsNotAnImage) {
    TempDir dir;
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 10, 20, 30, 0};
    const std::string png = (dir.path() / "dot.png").string();
    ASSERT_TRUE(stbi_write_png(png.c_str(), 2, 2, 4, pixels, 8));
    auto loaded = Sprite::load(png);
    ASSERT_TRUE(loaded) << loaded.message();
    const auto& s = *loaded;
    EXPECT_EQ(s->width, 2);
    EXPECT_EQ(s->height, 2);
    EXPECT_EQ(s->rgba, std::vector<uint8_t>(std::begin(pixels), std::end(pixels)));

    std::ofstream(dir.path() / "broken.png") << "\x89PNG not really";
    const std::string error = Sprite::load((dir.path() / "broken.png").string()).message();
    EXPECT_NE(error.find("broken.png: cannot read the image"), std::string::npos) << error;
}

TEST(Sprite, OnlyAPngOfAPictureWithinThePixelLimitIsDecoded) {
    // Each used to be decoded: the HDR one looped for ever at its end, the PSD one cast an
    // out-of-range float and asked for gigabytes, the empty ones copied from a null buffer.
    const auto held = std::filesystem::path(ROBOT_GAME_TEST_FIXTURES) / "fuzz" / "sprite";
    const std::pair<const char*, const char*> cases[] = {
        {"hdr_named_png.png", "not a PNG file"},
        {"psd_named_png.png", "not a PNG file"},
        {"pnm_zero_size.png", "not a PNG file"},
        {"zero_size.png", "the image is empty"},
        {"claims_64_million_pixels.png", "8000x8000, more than the 16777216 pixels a sprite may have"},
        // Found by the fuzz pass: an empty first data chunk had the decoder copy into a null buffer.
        {"empty_first_data_chunk.png", "runs past the end of the file"},
        {"chunk_past_the_end.png", "runs past the end of the file"},
    };
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file);
        const std::string error = Sprite::load((held / file).string()).message();
        EXPECT_NE(error.find(std::string(file) + ": "), std::string::npos) << error;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
    // An empty data chunk is legal, and left out: the picture after it reads.
    const auto loaded = Sprite::load((held / "empty_data_chunk_then_picture.png").string());
    ASSERT_TRUE(loaded) << loaded.message();
    const auto& s = *loaded;
    EXPECT_EQ(s->width, 2);
    EXPECT_EQ(s->rgba[4 * 3], 9);
}
