// The shipped menus, HUD and panels on the screens a player brings: landscape phones from 16:9 to 21:9
// with notches on both sides, a 4:3 tablet and desktop windows. By the UI dump's numbers (CSS pixels):
// every control inside the safe area, tap targets of a thumb's size with room between them, nothing
// over a title, and no text too small to read on a phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/app_services.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "gameplay/GamePlayManager.h"
#include "support/world.h"

namespace menu_test {
namespace {

using engine::json;

struct Shape {
    const char* name;
    float width, height, ratio;  // CSS pixels and device pixels per CSS pixel
    float inset;                 // CSS pixels kept clear on the left and on the right
    bool phone;
};
void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.name;
}

constexpr float kTarget = 48, kGap = 8, kText = 12;

struct Box {
    float x, y, w, h;
    static Box of(const json& r) {
        return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
    }
    // The gap between two boxes: negative when they overlap.
    float gap(const Box& o) const {
        const float dx = std::max(o.x - (x + w), x - (o.x + o.w));
        const float dy = std::max(o.y - (y + h), y - (o.y + o.h));
        return std::max(dx, dy);
    }
    bool inside(const Box& o, float slack = 0.5f) const {
        return x >= o.x - slack && y >= o.y - slack && x + w <= o.x + o.w + slack &&
               y + h <= o.y + o.h + slack;
    }
};

std::string describe(const json& e) {
    return e["path"].get<std::string>() + " " + e["rect"].dump();
}

bool within(const std::string& path, const std::string& parent) {
    return path.size() > parent.size() && path.compare(0, parent.size(), parent) == 0 &&
           path[parent.size()] == '/';
}

// Every rule the dump breaks, one line each. Elements under a later backdrop that swallows taps are
// out of the player's reach and are not checked.
std::vector<std::string> problems(const json& dump, bool phone) {
    const json& all = dump["elements"];
    size_t first = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].value("fill", false) && all[i].value("blocks", false)) first = i;
    const Box safe = Box::of(dump["screen"]["safe"]);
    std::vector<json> taps, texts;
    std::vector<std::string> out;
    for (size_t i = first; i < all.size(); ++i) {
        const json& e = all[i];
        if (e.value("fill", false) || e.value("overlay", false)) continue;
        const Box b = Box::of(e["rect"]);
        if (!b.inside(safe)) out.push_back("outside the safe area: " + describe(e));
        if (e.value("tap", false)) {
            taps.push_back(e);
            if (b.w < kTarget || b.h < kTarget) out.push_back("smaller than a thumb: " + describe(e));
        }
        if (e.contains("text")) {
            texts.push_back(e);
            if (phone && e["font"].get<float>() < kText) out.push_back("text too small: " + describe(e));
        }
    }
    for (size_t i = 0; i < taps.size(); ++i)
        for (size_t j = i + 1; j < taps.size(); ++j)
            if (Box::of(taps[i]["rect"]).gap(Box::of(taps[j]["rect"])) < kGap)
                out.push_back("too close: " + describe(taps[i]) + " and " + describe(taps[j]));
    // A text that is not a control's own label (a title, a read-out) lies under no control.
    for (const json& t : texts)
        for (const json& c : taps) {
            const std::string tp = t["path"], cp = c["path"];
            if (within(tp, cp) || within(cp, tp)) continue;
            if (Box::of(t["rect"]).gap(Box::of(c["rect"])) < 0)
                out.push_back("over a text: " + describe(c) + " covers " + describe(t));
        }
    return out;
}

class ScreenShapes : public ::testing::TestWithParam<Shape> {
  protected:
    void SetUp() override {
        world = std::make_unique<testing_support::World>();
        const Shape& s = GetParam();
        engine::UiSystem& ui = world->engine().module<engine::UiSystem>();
        ui.screen_size = {s.width * s.ratio, s.height * s.ratio};
        ui.pixel_ratio = s.ratio;
        ui.safe_area = {s.inset, s.inset, 0, 0};
    }
    void click(std::string_view path, double seconds = 1) { world->click(path, seconds); }
    void expect_laid_out(const std::string& what) {
        const json dump = world->engine().module<engine::UiSystem>().dump();
        const std::vector<std::string> found = problems(dump, GetParam().phone);
        std::string lines;
        for (const std::string& p : found) lines += "\n  " + p;
        EXPECT_TRUE(found.empty()) << what << ":" << lines;
    }
    std::unique_ptr<testing_support::World> world;
};

TEST_P(ScreenShapes, EveryMenuPanelFits) {
    ASSERT_EQ(world->load_scene("MainMenu"), "");
    world->step_seconds(1);
    expect_laid_out("main panel");
    for (const char* panel : {"Garage", "Settings", "Play"}) {
        SCOPED_TRACE(panel);
        ASSERT_NO_FATAL_FAILURE(click(std::string("Canvas/MainPanel/") + panel));
        expect_laid_out(panel);
        for (const char* back :
             {"Canvas/StorePanel/Back", "Canvas/SettingsPanel/Back", "Canvas/LevelSelection/Back"}) {
            if (engine::SceneObject* o = world->find(back); o && o->active_in_hierarchy()) {
                ASSERT_NO_FATAL_FAILURE(click(back));
            }
        }
    }
}

TEST_P(ScreenShapes, TheHudInEveryFormAndThePauseAndEndPanelsFit) {
    world->prefs().set_int("Level", 0);
    ASSERT_EQ(world->load_scene("gameplay_new"), "");
    world->step_seconds(1);
    expect_laid_out("objective");
    ASSERT_NO_FATAL_FAILURE(click("UICamera/MenuCanvas/PlayBtn", 4));
    expect_laid_out("the HUD in the car");
    ASSERT_NO_FATAL_FAILURE(click("HUD/CarControls/ToHumanoid", 4));
    expect_laid_out("the HUD of the humanoid");
    ASSERT_NO_FATAL_FAILURE(click("HUD/HumanoidControls/ToDrone", 4));
    expect_laid_out("the HUD of the Zindle");
    ASSERT_NO_FATAL_FAILURE(click("HUD/PauseBtn"));
    expect_laid_out("pause panel");
    ASSERT_NO_FATAL_FAILURE(click("UICamera/MenuCanvas/PausePanel/Resume"));
    auto* gm = world->engine().find_object_of_type<GamePlayManager>();
    ASSERT_NE(gm, nullptr);
    gm->Level_Complete();
    world->step_seconds(3);
    expect_laid_out("complete panel");
}

TEST_P(ScreenShapes, TheFailPanelFits) {
    world->prefs().set_int("Level", 0);
    ASSERT_EQ(world->load_scene("gameplay_new"), "");
    world->step_seconds(1);
    ASSERT_NO_FATAL_FAILURE(click("UICamera/MenuCanvas/PlayBtn", 2));
    world->engine().find_object_of_type<GamePlayManager>()->Level_Fail();
    world->step_seconds(3);
    expect_laid_out("fail panel");
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenShapes,
    ::testing::Values(Shape{"Phone19x9", 844, 390, 3, 44, true}, Shape{"Phone21x9", 932, 430, 3, 44, true},
                      Shape{"Phone18x9", 740, 360, 3, 44, true}, Shape{"Tablet4x3", 1024, 768, 2, 44, true},
                      Shape{"Window", 1280, 720, 1, 0, false}, Shape{"Window4x3", 1024, 768, 1, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A page cannot quit: the main panel offers no Quit there, and Story takes its place in the row.
TEST(MainMenuInThePage, OffersNoQuit) {
    testing_support::World world;
    world.engine().app().can_quit = false;
    ASSERT_EQ(world.load_scene("MainMenu"), "");
    world.step_seconds(1);
    engine::SceneObject* panel = world.find("Canvas/MainPanel");
    ASSERT_NE(panel, nullptr);
    engine::Transform* quit = panel->transform().find("Quit");
    ASSERT_NE(quit, nullptr);
    EXPECT_FALSE(quit->object().active_in_hierarchy());
    const auto story = world.find("Canvas/MainPanel/Story")->get_component<engine::UIRect>()->screen_rect();
    const auto play = world.find("Canvas/MainPanel/Play")->get_component<engine::UIRect>()->screen_rect();
    EXPECT_FLOAT_EQ(story.x, play.x);
    EXPECT_FLOAT_EQ(story.w, play.w);
}

}  // namespace
}  // namespace menu_test

namespace menu_test {
namespace {

// The objective and pause panels explain the keys only while a keyboard is in use: a touch turns the
// text to the on-screen controls, a key press brings the keys back.
TEST(ControlsText, FollowsTheInputInUse) {
    testing_support::World world;
    world.prefs().set_int("Level", 0);
    ASSERT_EQ(world.load_scene("gameplay_new"), "");
    world.step_seconds(1);
    auto text = [&] {
        return world.find("UICamera/MenuCanvas/ObjectivePanel/Controls")->get_component<engine::Text>()->text;
    };
    engine::InputState& in = world.engine().module<engine::InputSystem>().state();
    in.key_event("w", true);
    in.key_event("w", false);
    world.step();
    EXPECT_NE(text().find("W/S"), std::string::npos) << text();
    in.touch(1, {10, 10}, true);
    world.step();
    in.touch(1, {10, 10}, false);
    world.step();
    EXPECT_EQ(text().find("W/S"), std::string::npos) << text();
    EXPECT_EQ(text().find("Ctrl"), std::string::npos) << text();
    EXPECT_NE(text().find("Hold FIRE"), std::string::npos) << text();
    in.key_event("w", true);
    in.key_event("w", false);
    world.step();
    EXPECT_NE(text().find("W/S"), std::string::npos) << text();
}

}  // namespace
}  // namespace menu_test
