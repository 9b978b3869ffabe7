// The screens around the menu: the loading and story screens, the typewriter, sharing and the
// promotion widget.
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/engine.h"
#include "menu/GamePromtions.h"
#include "menu/Latters.h"
#include "menu_world.h"
#include "support/assets.h"

namespace menu_test {
namespace {

using Screens = MenuTest;

// The two waits bracket the 2 s limit: 1.9 s is still short of it, 2.05 s is past it.
TEST_F(Screens, TheLoadingScreenOpensTheMenuAfterTwoSeconds) {
    open("Loading");
    EXPECT_TRUE(active("Canvas/LoadingPanel"));
    world->step_seconds(1.9);
    EXPECT_EQ(world->engine().active_scene().name, "Loading");
    world->step_seconds(0.15);
    EXPECT_EQ(world->engine().active_scene().name, "MainMenu");
}

// The loading timer of 2 s runs out before the story's first change at 5 s, so the second story
// element is never reached.
TEST_F(Screens, AStoryThatIsAlsoALoadingScreenLeavesForTheMenuMidStory) {
    open_fixture("menu_story");
    EXPECT_TRUE(active("Fireball"));
    EXPECT_TRUE(active("LoadingPanel"));
    world->step_seconds(1.9);
    EXPECT_FALSE(active("NuclearAttack"));
    world->step_seconds(0.15);
    EXPECT_EQ(world->engine().active_scene().name, "MainMenu");
}

TEST_F(Screens, TheStoryShowsItsElementsInTurnThenGoesOnToTheMenu) {
    open("Story");
    EXPECT_TRUE(active("Fireball"));
    EXPECT_FALSE(active("NuclearAttack"));
    // The first change is due at 5 s; this stops just short of it, and the next 0.15 s goes past.
    world->step_seconds(4.9);
    EXPECT_FALSE(active("NuclearAttack"));
    EXPECT_TRUE(active("Directional Light"));
    world->step_seconds(0.15);
    EXPECT_TRUE(active("NuclearAttack"));
    EXPECT_FALSE(active("Directional Light"));
    EXPECT_FALSE(active("Canvas"));
    // About 7.95 s in, with the canvas due at 5 + 3 = 8 s.
    world->step_seconds(2.9);  // nextLevelTime is 3 s
    EXPECT_FALSE(active("Canvas"));
    world->step_seconds(0.15);
    EXPECT_TRUE(active("Canvas"));
    // The canvas has been up for only about a tenth of a second, so a few letters are expected,
    // not the full story.
    const size_t typed = text("Canvas/StoryText").size();
    EXPECT_GT(typed, 0u) << "the story text types itself out";
    EXPECT_LT(typed, 20u);

    click("Canvas/Continue");
    world->step();
    EXPECT_EQ(world->engine().active_scene().name, "MainMenu");
}

struct Typed {
    std::vector<double> ticks;  // times of the ticks
    std::string text;
};

// Types `message` out and records when each tick played.
Typed type_out(testing_support::World& world, const std::string& message, double seconds) {
    auto clip = testing_support::asset<engine::AudioClip>("sounds/click.wav");
    engine::SceneObject& o = world.create("Typed");
    // Built while inactive, so the typewriter first becomes active with its text, sound and pause
    // already in place. Added to an active object, it could begin with none of them set.
    o.set_active(false);
    o.add_component<engine::Text>().text = message;
    o.add_component<engine::AudioSource>();
    auto& typer = o.add_component<Latters>();
    typer.tic = clip;
    typer.letterPause = 0.05f;
    o.set_active(true);
    world.step_seconds(seconds);
    Typed t;
    // The recorder holds the whole world's sounds; the source name keeps the count to this
    // object's ticks.
    for (const auto& e : engine::AudioRecorder::of(world.engine()).events())
        if (e.kind == engine::AudioEvent::Kind::one_shot && e.source == "Typed") t.ticks.push_back(e.time);
    t.text = o.get_component<engine::Text>()->text;
    return t;
}

TEST_F(Screens, TheTypewriterTicksOncePerCharacter) {
    const struct {
        const char* message;
        size_t ticks;
    } cases[] = {
        {"Robots rise!", 12}, {"", 0}, {"Zürich 2050!", 12},  // twelve characters in thirteen bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A new world per case, so ticks recorded for the previous message are not counted again.
        new_world();
        // Twelve characters at 0.05 s take 0.6 s, so 2 s leaves ample time to finish, and surplus
        // ticks would show up too.
        const Typed t = type_out(*world, c.message, 2.0);
        EXPECT_EQ(t.text, c.message);
        ASSERT_EQ(t.ticks.size(), c.ticks);
        // The empty message has no first or last tick, and front() or back() on an empty vector is
        // undefined.
        if (c.ticks == 0) continue;
        // Twelve letters with a pause after each: the last tick 11 pauses after the first.
        EXPECT_NEAR(t.ticks.back() - t.ticks.front(), 0.05 * (c.ticks - 1), 1.5 / 60);
    }
}

TEST_F(Screens, TheTypewriterShowsAGrowingPrefix) {
    // A letter at once and one more per 0.05 s gives 6 by 0.25 s; the range of 5 to 7 allows for
    // frame rounding.
    const Typed t = type_out(*world, "Robots rise!", 0.26);
    EXPECT_GE(t.text.size(), 5u);
    EXPECT_LE(t.text.size(), 7u);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(std::string("Robots rise!").rfind(t.text, 0), 0u);
}

TEST_F(Screens, ShareHandsTheBuildsTextToTheShareFunction) {
    open("MainMenu");
    click("Canvas/MainPanel/Share");
    const auto& started = world->engine().app().started_activities();
    // Has to stop the test on failure, as the first entry is read next.
    ASSERT_EQ(started.size(), 1u);
    const engine::Intent& intent = started[0];
    EXPECT_EQ(intent.class_name, "android.content.Intent");
    EXPECT_EQ(intent.action, "android.intent.action.SEND");
    EXPECT_EQ(intent.type, "text/plain");
    EXPECT_EQ(intent.extras.at("android.intent.extra.SUBJECT"), "Robot Forms");
    EXPECT_EQ(intent.extras.at("android.intent.extra.TEXT"), "https://www.example.com/robot-forms");
}

TEST_F(Screens, TheShareClickFollowsTheSoundSwitch) {
    for (float sound : {1.0f, 0.0f}) {
        SCOPED_TRACE(sound);
        new_world();
        // Set before the scene is opened, so the menu already finds the value when it starts.
        world->prefs().set_float("sound_value", sound);
        open("MainMenu");
        click("Canvas/MainPanel/Share");
        // The loop keeps the last match, so the click just made is the one examined. With the
        // sound off, a play event is still expected, at volume 0, rather than none.
        const engine::AudioEvent* played = nullptr;
        for (const auto& e : engine::AudioRecorder::of(world->engine()).events())
            if (e.kind == engine::AudioEvent::Kind::play && e.source == "ClickSound") played = &e;
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(played->volume, sound);
    }
}

// Builds a promotion widget by hand, outside the menu scene, so that each test picks its own
// entries.
class Promotions : public MenuTest {
  protected:
    GamePromtions& widget(std::vector<std::string> names) {
        engine::SceneObject& o = world->create("Promotion");
        // Activated only after the lists are filled, because the widget shows its first entry on
        // being enabled.
        o.set_active(false);
        o.add_component<engine::Image>();
        o.add_component<engine::Text>();
        auto& w = o.add_component<GamePromtions>();
        w.icon_place = o.get_component<engine::Image>();
        w.name_txt = o.get_component<engine::Text>();
        for (const auto& n : names) {
            // The three lists run in parallel: one index picks the icon, the name and the link.
            // Each link ends in its name, so a test can work out the expected address from the
            // text shown.
            w.icons.push_back(std::make_shared<engine::Sprite>());
            w.names.push_back(n);
            w.Links.push_back("https://www.example.com/" + n);
        }
        o.set_active(true);
        return w;
    }
    std::string shown() const { return text("Promotion"); }
};

TEST_F(Promotions, ASingleEntryStaysAndOpensItsLink) {
    GamePromtions& w = widget({"only"});
    // Each entry has its own sprite object, so comparing addresses is enough to tell which icon is
    // shown.
    auto* icon = w.icons[0].get();
    EXPECT_EQ(shown(), "only");
    world->step_seconds(10);
    EXPECT_EQ(shown(), "only");
    EXPECT_EQ(component<engine::Image>("Promotion").sprite.get(), icon);
    w.links_btn_clicked();
    ASSERT_EQ(world->engine().app().opened_urls().size(), 1u);
    EXPECT_EQ(world->engine().app().opened_urls()[0], "https://www.example.com/only");
}

TEST_F(Promotions, TheRotationRunsOnRealTimeWhilePaused) {
    widget({"a", "b", "c"});
    // At this scale 1.75 s of frames adds under two millionths of a second of game time, so a
    // change of entry can come only from a real-time timer.
    engine::Time::set_scale(0.000001f);
    world->step_seconds(1.75);
    EXPECT_EQ(shown(), "a") << "nothing is drawn before 1.8 s";
    std::set<std::string> seen;
    // 1200 frames are 20 s, room for about eleven turns of 1.8 s. Names are collected in a set
    // because the test asks only that a second one appears, not when or in what order.
    for (int i = 0; i < 20 * 60; ++i) {
        world->step();
        seen.insert(shown());
    }
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(Promotions, ShownEntryAndLinkGoTogether) {
    GamePromtions& w = widget({"a", "b", "c"});
    for (int i = 0; i < 8; ++i) {
        // One rotation period per round, so the link is tried against whichever entry is up,
        // repeated or new.
        world->step_seconds(1.8);
        w.links_btn_clicked();
        EXPECT_EQ(world->engine().app().opened_urls().back(), "https://www.example.com/" + shown());
    }
}

TEST_F(Promotions, EnablingAgainStartsOverAtTheFirstEntry) {
    widget({"a", "b", "c"});
    // Which turn brings a new entry is not fixed, so it waits up to 30 turns (54 s); the assertion
    // below catches a run that never left the first.
    for (int i = 0; i < 30 && shown() == "a"; ++i) world->step_seconds(1.8);
    ASSERT_NE(shown(), "a");
    object("Promotion").set_active(false);
    object("Promotion").set_active(true);
    EXPECT_EQ(shown(), "a");
}

TEST_F(Promotions, WithoutEntriesTheWidgetReportsAndShowsNothing) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.path() / "resources");
    // An empty list in the build settings closes the other source of entries: a widget with empty
    // lists of its own has nothing to fall back on.
    std::ofstream(dir.path() / "resources" / "links.json") << R"({"promotions": []})";
    testing_support::WorldOptions options;
    options.assets_dir = dir.path();
    // The world from SetUp uses the default assets, so it is replaced by one that reads the
    // temporary directory.
    new_world(options);
    widget({});
    world->step_seconds(2);
    EXPECT_TRUE(world->log().contains("has no promotion to show"));
    EXPECT_EQ(shown(), "");
}

TEST_F(Promotions, TheMenuTakesItsEntriesFromTheBuildSettings) {
    open("MainMenu");
    EXPECT_EQ(text("Canvas/MainPanel/Promotion/Name"), "Gate Runner");
    // Shared pointers compare by address, so this holds only if loading the same asset again hands
    // out the same sprite object.
    EXPECT_EQ(component<engine::Image>("Canvas/MainPanel/Promotion/Icon").sprite,
              sprite("sprites/promo_gate_runner.png"));
    click("Canvas/MainPanel/Promotion");
    EXPECT_EQ(world->engine().app().opened_urls().back(), "market://details?id=com.example.gaterunner");
}

}  // namespace
}  // namespace menu_test
