// The level list and its generator: scripts/make_levels.py writes the shipped levels byte for byte, into
// any assets folder, and a level it adds is reached by play: the menu's own button opens it once the last
// shipped level is completed, and the bot completes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/bot/bot.h"
#include "engine/nav/nav_agent.h"
#include "engine/ui/ui.h"
#include "gameplay/GamePlayManager.h"
#include "support/world.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

const fs::path kAssets = ROBOT_GAME_SOURCE_ASSETS;

// Reads the file in binary, so line endings stay as they are on disk and a comparison is truly
// byte for byte. A file that cannot be opened reads as an empty string.
std::string bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the generator on `assets`; its exit status.
int make_levels(const fs::path& assets, const std::string& more = "") {
    // The script is looked up beside the assets folder, in its sibling scripts. The single quotes
    // keep a path with spaces in one argument; `more` is appended as it stands, so a caller brings
    // its own leading space and quotes.
    const std::string command = "python3 '" +
                                (kAssets.parent_path() / "scripts" / "make_levels.py").string() +
                                "' --assets '" + assets.string() + "'" + more;
    // On POSIX this is a wait status, where an exit code of 1 reads as 256, so it is only good for
    // a comparison with 0.
    return std::system(command.c_str());
}

TEST(MakeLevels, RegeneratesTheShippedLevelsByteForByteIntoAnyFolder) {
    TempDir dir;
    const fs::path assets = dir.path() / "assets";
    fs::create_directories(assets / "scenes");
    // Only the scene is supplied. The level list is not, so the one compared below can come from
    // nowhere but the generator's run.
    fs::copy_file(kAssets / "scenes" / "gameplay_new.json", assets / "scenes" / "gameplay_new.json");
    ASSERT_EQ(make_levels(assets), 0);
    // EXPECT_TRUE on the comparison, not EXPECT_EQ, keeps a failure to one line instead of
    // printing two whole scenes.
    EXPECT_TRUE(bytes(assets / "scenes" / "gameplay_new.json") ==
                bytes(kAssets / "scenes" / "gameplay_new.json"))
        << "the scene differs from the shipped one";
    EXPECT_TRUE(bytes(assets / "resources" / "levels.json") == bytes(kAssets / "resources" / "levels.json"))
        << "the level list differs from the shipped one";
}

// A scratch copy of the game's assets: links to the shipped files, except the files the generator writes.
fs::path scratch_assets(const fs::path& dir) {
    const fs::path assets = dir / "assets";
    fs::create_directories(assets);
    // Each pair is a folder and the file in it that must be a real copy: writing through a link
    // would change the shipped file.
    const std::pair<const char*, const char*> written[] = {{"scenes", "gameplay_new.json"},
                                                           {"resources", "levels.json"}};
    for (const auto& e : fs::directory_iterator(kAssets)) {
        const std::string name = e.path().filename().string();
        // These three become real folders because the test or the generator puts files into them;
        // a linked folder would pass those writes on to the shipped assets. Everything else is
        // linked whole.
        if (name != "scenes" && name != "resources" && name != "prefabs") {
            fs::create_directory_symlink(e.path(), assets / name);
            continue;
        }
        fs::create_directories(assets / name);
        for (const auto& f : fs::directory_iterator(e.path())) {
            bool copy = false;
            // The folder and the file name must both match: scenes/gameplay_new.json is copied,
            // while its neighbours in scenes are linked.
            for (const auto& [folder, file] : written)
                copy = copy || (name == folder && f.path().filename() == file);
            if (copy)
                fs::copy_file(f.path(), assets / name / f.path().filename());
            else
                fs::create_symlink(f.path(), assets / name / f.path().filename());
        }
    }
    return assets;
}

// A fatal failure in here returns from this helper only; the calling test runs on to its own next
// assertion.
void click(testing_support::World& world, const std::string& path) {
    ASSERT_NO_FATAL_FAILURE(world.click_usable(path));
    world.step(3);  // the scene it loads is up
}

// Plays the level that is up with the bot, as the player would, until its end panel has shown.
bool play_level(testing_support::World& world) {
    robot_game::Bot bot(robot_game::BotStyle::play, 1);
    // Negative until the level is first seen to be over, then the clock time of that frame.
    double over_at = -1;
    // At most 24,000 frames, so a level that never ends fails the test instead of hanging it.
    for (int frame = 0; frame < 60 * 400; ++frame) {
        bot.act(world.engine());
        world.step();
        const double now = world.engine().clock().time;
        if (bot.level_over(world.engine())) {
            if (over_at < 0) over_at = now;
            // Runs on for more than half a second after the end: a level over at 12.0 is left at
            // the first frame past 12.5.
            if (now - over_at > 0.5) break;
        }
    }
    // The same world is used for more clicks after this, so the bot lets go of its inputs before
    // it is dropped.
    bot.release_all(world.engine());
    return bot.completed(world.engine());
}

// Levels count from 0: the ten shipped ones are 0 to 9, so the eleventh is "Level 10" and sits at
// index 10 of the list.
TEST(MakeLevels, AnEleventhLevelIsOpenedFromTheMenusOwnButtonAfterLevelNineAndCompleted) {
    TempDir dir;
    const fs::path assets = scratch_assets(dir.path());
    // A faster variant of the machine robot, placed by the layout.
    std::ofstream(assets / "prefabs" / "LevelEnemyMachineFast.json")
        << R"({"prefab": "LevelEnemyMachine", "name": "LevelEnemyMachineFast",
               "overrides": [{"component": "NavAgent", "fields": {"speed": 4}}]})";
    std::ofstream(dir.path() / "more.json") << R"([{
        "comment": "The scrapyard: a fast machine robot by the gate and a normal robot behind the heaps.",
        "start": [0, -40], "arena": [-35, 35, -50, 40], "kits": 1, "score": 600,
        "buildings": [[20, 20, 8, 8, 5]], "cover": [[-8, 5, 4, 1.5]], "kit_spots": [[5, -20], [-10, 10]],
        "enemies": [["machine", 8, -25, [[8, -25], [-6, -28], [0, -20]], {"prefab": "LevelEnemyMachineFast"}],
                    ["normal", -10, 25, [[-10, 25], [0, 30]]]]}])";
    ASSERT_EQ(make_levels(assets, " --extra '" + (dir.path() / "more.json").string() + "'"), 0);

    testing_support::WorldOptions options;
    options.assets_dir = assets;
    testing_support::World world(options);
    world.prefs().set_int("FirstTime", 1);
    // The highest level open so far, by its index: level 9 can be played, level 10 not yet.
    world.prefs().set_int("UnlockedLevels", 9);
    ASSERT_EQ(world.load_scene("MainMenu"), "");
    world.step(2);
    ASSERT_EQ(world.find("Canvas/LevelSelection/Level 10"), nullptr)
        << "the level grid opens on its first page";
    click(world, "Canvas/MainPanel/Play");
    click(world, "Canvas/LevelSelection/Level 9");
    ASSERT_TRUE(GamePlayManager::GM) << "level 9 is up";
    ASSERT_TRUE(play_level(world)) << "level 9";
    EXPECT_EQ(world.prefs().get_int("UnlockedLevels"), 10) << "level 9 opens the eleventh level";

    // The panel's path is read from the manager before the click, since the click loads the menu
    // in place of the level.
    click(world, GamePlayManager::GM->LevelCompelte->path() + "/Home");
    click(world, "Canvas/LevelSelection/Level 10");
    // The manager is read afresh from GM, because the scene with level 9's manager has been left.
    ASSERT_TRUE(GamePlayManager::GM);
    EXPECT_EQ(GamePlayManager::GM->Level_Number, 10);
    ASSERT_EQ(GamePlayManager::GM->Levels.size(), 11u);
    engine::Transform* fast = GamePlayManager::GM->Levels[10]->transform().find("Enemies/Machine 1");
    ASSERT_NE(fast, nullptr);
    ASSERT_NE(fast->object().get_component<engine::NavAgent>(), nullptr);
    EXPECT_EQ(fast->object().get_component<engine::NavAgent>()->speed, 4) << "the variant is placed";
    // Read after level 9 was won, so that level's earnings are already in the base and the
    // difference is level 10's score of 600 alone.
    const int32_t coins = world.prefs().get_int("TotalEarnings");
    ASSERT_TRUE(play_level(world)) << "level 10";
    EXPECT_EQ(world.prefs().get_int("TotalEarnings"), coins + 600);
    EXPECT_EQ(world.prefs().get_int("UnlockedLevels"), 10) << "the last level of the list unlocks nothing";
}

}  // namespace
