// robot-game's command line, run as a separate program the way a user or a script runs it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <fstream>

#include "support/world.h"

using testing_support::TempDir;

namespace {

struct GameRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs robot-game with the arguments (already shell-quoted where needed), capturing both streams.
GameRun run_game(const std::string& args, const TempDir& dir) {
    const auto err_file = dir.path() / "stderr.txt";
    const std::string cmd = std::string("'") + ROBOT_GAME_BINARY + "' " + args + " --prefs '" +
                            (dir.path() / "prefs.json").string() + "' --log '" +
                            (dir.path() / "game.log").string() + "' 2>'" + err_file.string() + "'";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err_file);
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    return r;
}

void write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

}  // namespace

TEST(Driver, HeadlessDumpPrintsOneDocumentWithSceneTimePrefsAndObjects) {
    TempDir dir;
    write(dir.path() / "prefs.json",
          R"({"version": 1, "values": {"Level": {"int": 2}, "sound_value": {"float": 1.0}}})");
    GameRun r = run_game("--headless --seconds 3 --dump", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto doc = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << "stdout holds exactly one JSON document:\n" << r.out;
    // The game's own first scene may hand over to another (the loading screen opens the menu), so
    // the dump names whichever runs, with its place in the build index.
    ASSERT_TRUE(doc["scene"]["name"].is_string());
    ASSERT_TRUE(doc["scene"]["build_index"].is_number_integer());
    std::ifstream build(std::string(ROBOT_GAME_SOURCE_ASSETS) + "/scenes/build.json");
    const auto scenes = nlohmann::json::parse(build)["scenes"];
    const int index = doc["scene"]["build_index"].get<int>();
    ASSERT_GE(index, 0);
    ASSERT_LT(index, static_cast<int>(scenes.size()));
    EXPECT_EQ(scenes[static_cast<size_t>(index)], doc["scene"]["name"]);
    EXPECT_NEAR(doc["time"]["unscaled_time"].get<double>(), 3.0, 0.02);
    EXPECT_EQ(doc["time"]["scale"], 1.0);
    EXPECT_EQ(doc["prefs"]["Level"]["type"], "int");
    EXPECT_EQ(doc["prefs"]["Level"]["value"], 2);
    EXPECT_EQ(doc["prefs"]["sound_value"]["type"], "float");
    ASSERT_TRUE(doc["objects"].is_array());
    ASSERT_FALSE(doc["objects"].empty());
    for (const auto& o : doc["objects"]) {
        EXPECT_TRUE(o.contains("name") && o.contains("tag") && o.contains("active") &&
                    o.contains("children"));
    }
}

TEST(Driver, BadInputExitsNonZeroWithAOneLineReason) {
    TempDir dir;
    const auto assets = dir.path() / "assets";
    write(assets / "scenes" / "build.json", R"({"scenes": ["Broken"]})");
    write(
        assets / "scenes" / "Broken.json",
        R"({"objects": [{"name": "Root", "children": [{"name": "Thing", "components": [{"type": "NoSuchType"}]}]}]})");

    GameRun unknown = run_game("--headless --frames 1 --scene Nowhere", dir);
    EXPECT_NE(unknown.status, 0);
    EXPECT_NE(unknown.err.find("Nowhere"), std::string::npos) << unknown.err;

    GameRun broken = run_game("--headless --frames 1 --assets '" + assets.string() + "'", dir);
    EXPECT_NE(broken.status, 0);
    EXPECT_NE(broken.err.find("Broken.json"), std::string::npos) << broken.err;
    EXPECT_NE(broken.err.find("Root/Thing"), std::string::npos) << broken.err;
    EXPECT_NE(broken.err.find("NoSuchType"), std::string::npos) << broken.err;

    GameRun bad_option = run_game("--headless --frames many", dir);
    EXPECT_NE(bad_option.status, 0);
}

TEST(Driver, ScriptStepsRunAtTheirTimesAndAFailedExpectationFailsTheRun) {
    TempDir dir;
    const auto assets = dir.path() / "assets";
    write(assets / "scenes" / "build.json", R"({"scenes": ["Yard"]})");
    write(
        assets / "scenes" / "Yard.json",
        R"({"objects": [{"name": "Robot", "children": [{"name": "Body"}]}, {"name": "Crate", "active": false}]})");
    const std::string with_assets = "--assets '" + assets.string() + "' ";
    const auto script = dir.path() / "script.json";
    write(script, R"({"steps": [
        {"at": 0.5, "expect": {"object": "Robot", "active": true}},
        {"at": 1.0, "expect": {"object": "Robot/Body", "exists": true}},
        {"at": 1.0, "expect": {"object": "Crate", "active": false}},
        {"at": 1.2, "expect": {"scene": "Yard"}},
        {"at": 1.5, "quit": true}
    ]})");
    GameRun ok = run_game(with_assets + "--headless --script '" + script.string() + "' --dump", dir);
    ASSERT_EQ(ok.status, 0) << ok.err;
    const auto doc = nlohmann::json::parse(ok.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << ok.out;
    EXPECT_NEAR(doc["time"]["unscaled_time"].get<double>(), 1.5, 0.02) << "the quit step ends the run";

    write(script, R"([{"at": 0.2, "expect_log": "a line nobody writes"}])");
    GameRun failed = run_game(with_assets + "--headless --script '" + script.string() + "'", dir);
    EXPECT_NE(failed.status, 0);
    EXPECT_NE(failed.err.find("a line nobody writes"), std::string::npos) << failed.err;

    write(script, R"([{"at": 0.2, "fly": true}])");
    GameRun malformed = run_game(with_assets + "--headless --script '" + script.string() + "'", dir);
    EXPECT_EQ(malformed.status, 2);
    EXPECT_NE(malformed.err.find("step 1"), std::string::npos) << malformed.err;
}
