// The nav meshes baked into the assets are the ones the shipped levels start with: a bake now gives
// the same files byte for byte, and a level's first start takes its mesh from them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "app/bake/nav_bake.h"
#include "engine/nav/nav_baked.h"
#include "engine/nav/nav_cache.h"
#include "engine/nav/nav_world.h"
#include "engine/ui/ui.h"
#include "support/world.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> navmesh_files(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".navmesh") {
            std::ifstream in(e.path(), std::ios::binary);
            files[e.path().filename().string()] = {std::istreambuf_iterator<char>(in),
                                                   std::istreambuf_iterator<char>()};
        }
    return files;
}

TEST(NavBake, TheBakedFilesAreWhatTheLevelsBuildNow) {
    testing_support::TempDir dir;
    std::ostringstream out, err;
    ASSERT_EQ(robot_game::bake_nav_meshes(dir.path(), out, err), 0) << err.str();
    const auto fresh = navmesh_files(dir.path());
    const auto shipped = navmesh_files(engine::nav_cache::baked_dir());
    EXPECT_GT(fresh.size(), 1u) << out.str();
    EXPECT_EQ(fresh.size(), shipped.size())
        << "a level or the scene's own mesh has no baked file, or one is stale";
    for (const auto& [name, bytes] : fresh) {
        auto it = shipped.find(name);
        ASSERT_NE(it, shipped.end()) << name << " is not baked: rebuild to bake the levels";
        EXPECT_TRUE(it->second == bytes) << name << " differs from a fresh build";
    }

    // A second bake over the first changes nothing.
    std::ostringstream again;
    ASSERT_EQ(robot_game::bake_nav_meshes(dir.path(), again, err), 0) << err.str();
    EXPECT_NE(again.str().find("(0 written, 0 removed)"), std::string::npos) << again.str();
}

TEST(NavBake, ALevelsFirstStartTakesItsMeshFromTheBakedFile) {
    for (int level : {0, 9}) {
        engine::nav_cache::clear_memory();  // a first start: nothing in memory, no user cache
        testing_support::World w;
        w.prefs().set_int("Level", level);
        ASSERT_EQ(w.load_scene("gameplay_new"), "");
        w.step_seconds(0.5);
        engine::SceneObject* play = w.find("UICamera/MenuCanvas/PlayBtn");
        ASSERT_NE(play, nullptr);
        play->get_component<engine::Button>()->click();
        const auto* nav = w.engine().find_module<engine::NavWorld>();
        ASSERT_NE(nav, nullptr);
        ASSERT_NE(nav->mesh(), nullptr) << "level " << level;
        EXPECT_TRUE(nav->from_cache()) << "level " << level << " built its mesh at the click";
    }
}

// In a window a level whose mesh is neither baked nor cached builds it on a worker: the click's frame
// does not wait for it, and the units get it when it lands.
TEST(NavBake, InAWindowAnUnbakedLevelBuildsOffTheFrame) {
    engine::nav_cache::clear_memory();
    engine::nav_cache::set_dir({});
    engine::nav_cache::use_baked(false);
    {
        engine::EngineConfig config;
        config.headless = false;  // no window is opened
        engine::Engine e(config);
        ASSERT_EQ(e.load_scene_now("gameplay_new").message(), "");
        for (int f = 0; f < 30; ++f) e.step(1.0 / 60);
        auto& nav = e.module<engine::NavWorld>();
        nav.finish_building();  // the scene's own mesh
        engine::SceneObject* play = e.find("UICamera/MenuCanvas/PlayBtn");
        ASSERT_NE(play, nullptr);
        play->get_component<engine::Button>()->click();
        EXPECT_TRUE(nav.building());
        EXPECT_EQ(nav.mesh(), nullptr) << "the units wait for the level's mesh";
        nav.finish_building();
        ASSERT_NE(nav.mesh(), nullptr);
        EXPECT_FALSE(nav.from_cache());
        e.step(1.0 / 60);
    }
    engine::nav_cache::use_baked(true);
    engine::nav_cache::clear_memory();
}

}  // namespace
