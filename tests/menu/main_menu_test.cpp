// The main menu scene: first-run defaults, the balance, the unlocked levels, the panel it opens on,
// level selection with its interstitial, and the buttons' wiring.
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "ads/mediation/QuillonAdsMediation.h"
#include "engine/core/engine.h"
#include "gameplay/GameManager_1.h"
#include "menu/MainMenuScript.h"
#include "menu_world.h"

namespace menu_test {
namespace {

// Entry i belongs to robot i + 1; robot 0 comes free and is left out.
const char* const kRobotLocks[] = {"Canvas/StorePanel/Robot 1/Lock", "Canvas/StorePanel/Robot 2/Lock",
                                   "Canvas/StorePanel/Robot 3/Lock", "Canvas/StorePanel/Robot 4/Lock"};

// Levels count from 0 in object names and saves, but from 1 on their labels: level(11) is labelled
// "12".
std::string level(int i) {
    return "Canvas/LevelSelection/Level " + std::to_string(i);
}

using MainMenu = MenuTest;

TEST_F(MainMenu, FirstLaunchWritesThePricesAndShowsOnlyLevelZero) {
    open("MainMenu");
    auto& prefs = world->prefs();
    EXPECT_EQ(prefs.get_int("FirstTime"), 1);
    EXPECT_EQ(prefs.get_int("Char_01"), 1500);
    EXPECT_EQ(prefs.get_int("Char_02"), 2500);
    EXPECT_EQ(prefs.get_int("Char_03"), 3500);
    EXPECT_EQ(prefs.get_int("Char_04"), 5000);
    EXPECT_FALSE(prefs.has_key("TotalEarnings")) << "the balance starts from its absent value";
    EXPECT_FALSE(prefs.has_key("UnlockedLevels"));
    EXPECT_EQ(text("Canvas/Balance/Coins"), "0");

    EXPECT_TRUE(usable(level(0)));
    // The level grid is still hidden behind the main panel, so the lock's own flag is read rather
    // than whether it shows on screen.
    EXPECT_FALSE(object(level(0) + "/Lock").active_self());
    for (int i = 1; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(usable(level(i)));
        EXPECT_TRUE(object(level(i) + "/Lock").active_self());
    }
    for (const char* lock : kRobotLocks) EXPECT_TRUE(object(lock).active_self()) << lock;
    EXPECT_TRUE(active("Canvas/MainPanel"));
    EXPECT_FALSE(active("Canvas/LevelSelection"));
}

TEST_F(MainMenu, SecondLaunchKeepsABoughtRobotOwnedAndWritesNoDefaults) {
    testing_support::TempDir dir;
    testing_support::WorldOptions options;
    // All three runs share this file; it is the only thing that carries progress from one world to
    // the next.
    options.prefs_path = dir.path() / "prefs.json";
    new_world(options);
    open("MainMenu");
    world->prefs().set_int("TotalEarnings", 3000);
    world->step();  // the frame's changes are committed

    // The next program run: a fresh world on the same saves buys robot 2, then a third run starts.
    reset_audio_holder();
    new_world(options);
    open("MainMenu");
    EXPECT_EQ(text("Canvas/Balance/Coins"), "3000");
    click("Canvas/MainPanel/Garage");
    click("Canvas/StorePanel/Robot 2");
    click("Canvas/StorePanel/BuyButton");
    click("Canvas/BuyPanel/Yes");
    world->prefs().set_int("Char_01", 1234);  // would be overwritten if the defaults were written again

    reset_audio_holder();
    new_world(options);
    open("MainMenu");
    // A price of 0 is how ownership is saved, so writing the defaults again would take the robot
    // away.
    EXPECT_EQ(world->prefs().get_int("Char_02"), 0);
    EXPECT_EQ(world->prefs().get_int("Char_01"), 1234);
    // 3000 coins less robot 2's price of 2500.
    EXPECT_EQ(text("Canvas/Balance/Coins"), "500");
    EXPECT_FALSE(object("Canvas/StorePanel/Robot 2/Lock").active_self());
    // Entry 1, robot 2's lock, is left out because that robot is now owned.
    for (const char* lock : {kRobotLocks[0], kRobotLocks[2], kRobotLocks[3]})
        EXPECT_TRUE(object(lock).active_self()) << lock;
    click("Canvas/MainPanel/Garage");
    click("Canvas/StorePanel/Robot 2");
    EXPECT_FALSE(active("Canvas/StorePanel/BuyButton"));
}

TEST_F(MainMenu, ADamagedSaveIsReportedAndPlayStartsAsAFirstRun) {
    testing_support::TempDir dir;
    testing_support::WorldOptions options;
    options.prefs_path = dir.path() / "prefs.json";
    // The text breaks off inside a value, as after an interrupted write. The temporary stream
    // closes the file at the end of this statement, before the new world reads it.
    std::ofstream(options.prefs_path) << R"({"version": 1, "values": {"TotalEarnings": {"int": 90)";
    new_world(options);
    open("MainMenu");
    bool warned = false;
    for (const auto& e : world->log().entries) warned |= e.severity == engine::Severity::warning;
    EXPECT_TRUE(warned);
    EXPECT_EQ(world->prefs().get_int("FirstTime"), 1);
    // The 90 coins readable in the broken text are not salvaged: the whole save counts as absent.
    EXPECT_EQ(text("Canvas/Balance/Coins"), "0");
    EXPECT_TRUE(usable(level(0)));
}

// The game's assets with a level list of `levels` entries in place of the shipped one (none when
// negative): the other folders and files are links to the shipped ones.
std::filesystem::path assets_with_levels(const testing_support::TempDir& dir, int levels) {
    namespace fs = std::filesystem;
    // The returned path lies inside `dir`, so the caller must keep `dir` alive as long as the
    // world uses these assets.
    const fs::path source = ROBOT_GAME_SOURCE_ASSETS, assets = dir.path() / "assets";
    fs::create_directories(assets / "resources");
    // "resources" is made as a real folder and not linked: through a link, writing levels.json
    // below would overwrite the shipped list.
    for (const auto& e : fs::directory_iterator(source))
        if (e.path().filename() != "resources")
            fs::create_directory_symlink(e.path(), assets / e.path().filename());
    // The entries of "resources" are linked one by one, so that only levels.json is left out.
    for (const auto& e : fs::directory_iterator(source / "resources"))
        if (e.path().filename() != "levels.json")
            fs::create_symlink(e.path(), assets / "resources" / e.path().filename());
    // Zero would write a list that is present but empty; only a negative count leaves the file
    // out.
    if (levels >= 0) {
        nlohmann::json list = {{"levels", nlohmann::json::array()}};
        for (int i = 0; i < levels; ++i) list["levels"].push_back({{"root", "Level " + std::to_string(i)}});
        std::ofstream(assets / "resources" / "levels.json") << list.dump();
    }
    return assets;
}

TEST_F(MainMenu, UnlockedLevelsAreClampedToTheLastLevelOfTheList) {
    // The highest level allowed is the number of levels less one. With 9 saved and 6 levels it is
    // 5, so 5 is written back and buttons 0 to 5 work. An absent value stays absent and opens
    // level 0 alone.
    const struct {
        int saved;       // -1: absent
        int levels;      // in the level list; -1: no list
        size_t buttons;  // the scene's, before the menu makes more
        int after;       // saved afterwards; -1: still absent
        int usable;
    } cases[] = {
        {9, 6, 10, 5, 5},      // the list is shorter than the scene's buttons
        {3, 10, 10, 3, 3},     //
        {-1, 10, 10, -1, 0},   //
        {15, 10, 10, 9, 9},    //
        {12, 13, 10, 12, 12},  // the menu makes the buttons past the scene's
        {9, -1, 6, 5, 5},      // without a list, the scene's buttons set the limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.saved << " with " << c.levels << " levels, " << c.buttons << " buttons");
        testing_support::TempDir dir;
        testing_support::WorldOptions options;
        options.assets_dir = assets_with_levels(dir, c.levels);
        new_world(options);
        if (c.saved >= 0) world->prefs().set_int("UnlockedLevels", c.saved);
        // Loaded directly and not through open(), so that the button list can be cut before the
        // menu's first frame reads it.
        ASSERT_EQ(world->load_scene("MainMenu"), "");
        auto& menu = component<MainMenuScript>("MenuController");
        // Cuts the list to 6 in the last case, which has no level list to set the limit.
        menu.levelsBtns.resize(c.buttons);
        world->step();
        if (c.after < 0)
            EXPECT_FALSE(world->prefs().has_key("UnlockedLevels"));
        else
            EXPECT_EQ(world->prefs().get_int("UnlockedLevels"), c.after);
        const int levels = c.levels < 0 ? static_cast<int>(c.buttons) : c.levels;
        // At least, not exactly: a list of 6 levels leaves the scene's 10 buttons in place. The
        // assertion also keeps the loop below from indexing past the end.
        ASSERT_GE(menu.levelsBtns.size(), static_cast<size_t>(levels));
        for (int i = 0; i < levels; ++i) {
            const auto* button = menu.levelsBtns[static_cast<size_t>(i)]->get_component<engine::Button>();
            EXPECT_EQ(button->interactable, i <= c.usable) << "level " << i;
        }
        if (c.levels < 0) {
            EXPECT_TRUE(world->log().contains("the level list is missing"));
        }
    }
}

TEST_F(MainMenu, LevelsPastTenGetButtonsOnASecondPageThatOpenThem) {
    testing_support::TempDir dir;
    testing_support::WorldOptions options;
    // Pages hold ten levels, so 12 levels make page 0 with levels 0 to 9 and page 1 with levels 10
    // and 11.
    options.assets_dir = assets_with_levels(dir, 12);
    new_world(options);
    // Level 10 is the first on page 1, so the grid has to open there, with level 11 beside it
    // still locked.
    world->prefs().set_int("UnlockedLevels", 10);
    GameManager_1::is_level = true;  // back from a completed level: the menu opens on the level grid
    open("MainMenu");
    auto& menu = component<MainMenuScript>("MenuController");
    ASSERT_EQ(menu.levelsBtns.size(), 12u);
    EXPECT_EQ(menu.level_page(), 1) << "the grid opens on the page of the highest unlocked level";
    EXPECT_TRUE(active(level(10)));
    EXPECT_FALSE(active(level(9)));
    EXPECT_EQ(text(level(11) + "/Label"), "12");
    EXPECT_TRUE(usable(level(10)));
    EXPECT_FALSE(usable(level(11)));
    EXPECT_TRUE(object(level(11) + "/Lock").active_self());

    click("Canvas/LevelSelection/Previous Levels");
    EXPECT_EQ(menu.level_page(), 0);
    EXPECT_TRUE(active(level(9)));
    EXPECT_FALSE(active(level(10)));
    // The first page has nothing before it, so its back button is hidden.
    EXPECT_FALSE(active("Canvas/LevelSelection/Previous Levels"));
    click("Canvas/LevelSelection/Next Levels");
    EXPECT_EQ(menu.level_page(), 1);

    click(level(10));
    // The saved number is the index in the whole list, not the place on the page, which would be
    // 0.
    EXPECT_EQ(world->prefs().get_int("Level"), 10);
}

TEST_F(MainMenu, OpensOnLevelSelectionOnlyAfterACompletedLevel) {
    for (bool completed : {false, true}) {
        SCOPED_TRACE(completed ? "after a completion" : "after a failure");
        new_world();
        // A static flag that the menu reads as it starts, so it has to be set before the scene
        // opens.
        GameManager_1::is_level = completed;
        open("MainMenu");
        EXPECT_EQ(active("Canvas/MainPanel"), !completed);
        EXPECT_EQ(active("Canvas/LevelSelection"), completed);
    }
}

TEST_F(MainMenu, StartResetsTheTimeScaleAndAsksForTheScreenZeroBanner) {
    // The time scale is static and survives a change of scene, so a menu that did not reset it
    // would stay all but frozen.
    engine::Time::set_scale(0.000001f);  // as a paused level leaves it
    open("MainMenu");
    EXPECT_EQ(engine::Time::scale(), 1.0f);
    // Exactly one request; the assertion also guards the indexing below.
    ASSERT_EQ(ad_calls().size(), 1u);
    EXPECT_EQ(ad_calls()[0].what, "banner");
    EXPECT_EQ(ad_calls()[0].screen, 0);
}

TEST_F(MainMenu, ChoosingLevelThreeSavesItLoadsTheGameplayAndAsksForTheScreenZeroInterstitial) {
    // Unlocks levels 0 to 3; without it the button of level 3 would ignore the click.
    world->prefs().set_int("UnlockedLevels", 3);
    open("MainMenu");
    click("Canvas/MainPanel/Play");
    ASSERT_TRUE(active("Canvas/LevelSelection"));
    // Drops the banner asked for when the menu opened, so that only requests made by the level
    // choice are counted.
    ad_calls().clear();

    click(level(3));
    EXPECT_EQ(world->prefs().get_int("Level"), 3);
    EXPECT_TRUE(active("Canvas/LoadingPanel"));
    EXPECT_FALSE(active("Canvas/LevelSelection"));
    EXPECT_FALSE(active("Canvas/Balance"));
    ASSERT_EQ(ad_calls().size(), 1u);
    EXPECT_EQ(ad_calls()[0].what, "interstitial");
    EXPECT_EQ(ad_calls()[0].screen, 0);
    EXPECT_EQ(ad_calls()[0].scene, "MainMenu") << "asked in the same frame, before the load takes effect";
    // The fake adapter reads "Level" at the moment of the request, so 3 shows that the choice was
    // saved before the ad was asked for; a later save would leave -1 here.
    EXPECT_EQ(ad_calls()[0].level, 3);

    // A scene load takes effect on the next frame, which is why the checks above still see the
    // menu.
    world->step();
    EXPECT_EQ(world->engine().active_scene().name, "gameplay_new");
}

TEST_F(MainMenu, ALockedLevelButtonDoesNothing) {
    open("MainMenu");
    click("Canvas/MainPanel/Play");
    // A new save opens level 0 only, so level 4 is locked.
    click(level(4));
    EXPECT_FALSE(world->prefs().has_key("Level"));
    // Gives a wrongly requested load the frame it needs to take effect; without it the scene check
    // would pass regardless.
    world->step();
    EXPECT_EQ(world->engine().active_scene().name, "MainMenu");
}

TEST_F(MainMenu, WithoutAMediationNoAdIsAskedForAndTheMenuWorks) {
    open_fixture("menu_no_ads");
    ASSERT_EQ(Quillon::QuillonAdsMediation::Instance(), nullptr);
    // Called directly and not through a button, so the lock on level 2 plays no part.
    component<MainMenuScript>("MenuController").Level_Selection(2);
    world->step();
    EXPECT_TRUE(ad_calls().empty());
    EXPECT_EQ(world->prefs().get_int("Level"), 2);
    EXPECT_EQ(world->engine().active_scene().name, "gameplay_new");
}

TEST_F(MainMenu, PanelButtonsAreWiredInTheScene) {
    // The rows form one walk through the menu: each press needs the panel that the row before it
    // left open, so their order matters.
    const struct {
        const char* press;
        const char* shown;
        const char* hidden;
    } cases[] = {
        {"Canvas/MainPanel/Settings", "Canvas/SettingsPanel", "Canvas/MainPanel"},
        {"Canvas/SettingsPanel/Back", "Canvas/MainPanel", "Canvas/SettingsPanel"},
        {"Canvas/MainPanel/Play", "Canvas/LevelSelection", "Canvas/MainPanel"},
        {"Canvas/LevelSelection/Back", "Canvas/MainPanel", "Canvas/LevelSelection"},
        {"Canvas/MainPanel/Garage", "Canvas/StorePanel", "Canvas/MainPanel"},
        {"Canvas/StorePanel/Back", "Canvas/MainPanel", "Canvas/StorePanel"},
    };
    open("MainMenu");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        click(c.press);
        EXPECT_TRUE(active(c.shown));
        EXPECT_FALSE(active(c.hidden));
    }
    // A broken connection in the scene might only be logged, so the whole walk must also leave no
    // error behind.
    for (const auto& e : world->log().entries) EXPECT_NE(e.severity, engine::Severity::error) << e.text;
}

TEST_F(MainMenu, EveryButtonClicksWhileSoundIsOn) {
    open("MainMenu");
    click("Canvas/MainPanel/Settings");
    click("Canvas/SettingsPanel/Back");
    // One sound for each of the two presses, and none from opening the menu.
    EXPECT_EQ(one_shots("SoundManager"), 2);
}

TEST_F(MainMenu, LinksOpenTheBuildsAddresses) {
    const struct {
        const char* button;
        const char* url;
    } cases[] = {
        {"Canvas/MainPanel/MoreGames", "market://search?q=pub:Example%20Robot%20Studio"},
        {"Canvas/MainPanel/RateUs", "market://details?id=com.example.robotforms"},
        {"Canvas/MainPanel/Privacy", "https://www.example.com/robot-forms/privacy"},
    };
    open("MainMenu");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        click(c.button);
        // The list keeps growing from case to case, so the last entry is the one this click added;
        // back() needs the list not to be empty.
        ASSERT_FALSE(world->engine().app().opened_urls().empty());
        EXPECT_EQ(world->engine().app().opened_urls().back(), c.url);
    }
}

TEST_F(MainMenu, DamagedLinkSettingsAreReportedAndOpenNothing) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.path() / "resources");
    std::filesystem::create_directories(dir.path() / "scenes");
    // A build with no scenes: the menu comes from a fixture, and these assets matter only for the
    // links file.
    std::ofstream(dir.path() / "scenes" / "build.json") << R"({"scenes": []})";
    // Each row fails at a later step: no file, text that does not parse, JSON of the wrong kind, a
    // value of the wrong type, and a text that is not accepted as a link. The cut text in the
    // second row is 15 characters long, so the parser meets its end at column 16.
    const struct {
        const char* file;  // null: no file
        const char* reported;
    } cases[] = {
        {nullptr, "missing"},
        {"{\"more_games\": ", "not valid JSON: parse error at line 1, column 16"},
        {"[1]", "not a JSON object"},
        {R"({"more_games": 7})", "\"more_games\" must be a text"},
        {R"({"more_games": "file:///etc/passwd"})", "file:///etc/passwd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        // Removes the file of the case before; when there is none, as in the first round, the call
        // does nothing.
        std::filesystem::remove(dir.path() / "resources" / "links.json");
        if (c.file) std::ofstream(dir.path() / "resources" / "links.json") << c.file;
        testing_support::WorldOptions options;
        options.assets_dir = dir.path();
        new_world(options);
        open_fixture("menu_no_ads");
        // Damage must show up both ways: the reason in the log, and no address handed on to be
        // opened.
        component<MainMenuScript>("MenuController").MoreGames();
        EXPECT_TRUE(world->log().contains(c.reported));
        EXPECT_TRUE(world->engine().app().opened_urls().empty());
    }
    // The assets directory is set for the whole program, so the temporary path is dropped before
    // its folder goes away with `dir`.
    engine::set_assets_dir({});
}

TEST_F(MainMenu, ASecondCopyOfTheGameSaysAlongTheTopThatItPlaysWithoutSaving) {
    testing_support::TempDir dir;
    testing_support::WorldOptions options;
    options.prefs_path = dir.path() / "prefs.json";
    new_world(options);
    open("MainMenu");
    EXPECT_FALSE(world->engine().find("Canvas/SavesNotice")) << "the only copy saves, and says nothing";

    // A world without the shared file takes the old one's place, so that the first copy lets go of
    // the saves.
    new_world();                              // that copy ends
    // Stays alive until the end of the test and holds the saves, so the world made below is the
    // second to open them.
    engine::Prefs first(options.prefs_path);  // another one starts first
    reset_audio_holder();
    new_world(options);
    open("MainMenu");
    EXPECT_EQ(text("Canvas/SavesNotice"), MainMenuScript::kOpenElsewhere);
    EXPECT_TRUE(active("Canvas/SavesNotice"));
}

}  // namespace
}  // namespace menu_test
