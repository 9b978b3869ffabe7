// The level list and its generator: scripts/make_levels.py writes the shipped levels byte for byte, into
// any assets folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/world.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

const fs::path kAssets = ROBOT_GAME_SOURCE_ASSETS;

std::string bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the generator on `assets`; its exit status.
int make_levels(const fs::path& assets, const std::string& more = "") {
    const std::string command = "python3 '" +
                                (kAssets.parent_path() / "scripts" / "make_levels.py").string() +
                                "' --assets '" + assets.string() + "'" + more;
    return std::system(command.c_str());
}

TEST(MakeLevels, RegeneratesTheShippedLevelsByteForByteIntoAnyFolder) {
    TempDir dir;
    const fs::path assets = dir.path() / "assets";
    fs::create_directories(assets / "scenes");
    fs::copy_file(kAssets / "scenes" / "gameplay_new.json", assets / "scenes" / "gameplay_new.json");
    ASSERT_EQ(make_levels(assets), 0);
    EXPECT_TRUE(bytes(assets / "scenes" / "gameplay_new.json") ==
                bytes(kAssets / "scenes" / "gameplay_new.json"))
        << "the scene differs from the shipped one";
    EXPECT_TRUE(bytes(assets / "resources" / "levels.json") == bytes(kAssets / "resources" / "levels.json"))
        << "the level list differs from the shipped one";
}

}  // namespace
