// robot-game's command line, run as a separate program the way a user or a script runs it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <fstream>
#include <future>

#include "support/process.h"
#include "support/world.h"

using testing_support::TempDir;

namespace {

using GameRun = testing_support::ProcessRun;

// Runs robot-game with the arguments (already shell-quoted where needed), capturing both streams.
// A run that does not end within a minute is killed, and its status is then not below 128.
GameRun run_game(const std::string& args, const TempDir& dir, bool own_prefs = true) {
    // Without own_prefs the arguments must carry their own --prefs. With it, runs that share a dir
    // also share one prefs.json, so a later run starts from what an earlier one saved.
    const std::string prefs = own_prefs ? " --prefs '" + (dir.path() / "prefs.json").string() + "'" : "";
    // timeout sends SIGKILL after 60 seconds and then itself ends with 128 + 9 = 137, so a hang
    // can't be mistaken for the exit codes 0, 1 and 2 that the tests expect.
    return testing_support::run_shell(std::string("timeout -s KILL 60 '") + ROBOT_GAME_BINARY + "' " + args +
                                          prefs + " --log '" + (dir.path() / "game.log").string() + "'",
                                      dir.path() / "stderr.txt");
}

// Replaces what the file held, which lets a test rewrite one script path between runs. The folders
// are made first because an ofstream doesn't create them, and the temporary stream closes at the
// end of its statement, so the text is on disk before the game starts.
void write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

}  // namespace

// Seeds the preferences before the run and looks for the same values in the dump, so loading the
// file and printing it are checked together.
TEST(Driver, HeadlessDumpPrintsOneDocumentWithSceneTimePrefsAndObjects) {
    TempDir dir;
    // The file keys a value by its type, {"int": 2}, while the dump spells it out as a "type" and
    // a "value"; the checks below expect that second form.
    write(dir.path() / "prefs.json",
          R"({"version": 1, "values": {"Level": {"int": 2}, "sound_value": {"float": 1.0}}})");
    GameRun r = run_game("--headless --seconds 3 --dump", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // With exceptions off, bad input gives a discarded value instead of a throw. The parser also
    // rejects text after the document, so a stray log line on stdout fails the test.
    const auto doc = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << "stdout holds exactly one JSON document:\n" << r.out;
    // The game's own first scene may hand over to another (the loading screen opens the menu), so
    // the dump names whichever runs, with its place in the build index.
    ASSERT_TRUE(doc["scene"]["name"].is_string());
    ASSERT_TRUE(doc["scene"]["build_index"].is_number_integer());
    // A scene's build index is its position in the "scenes" array of the shipped build.json, so
    // the dumped index must lead back to the dumped name.
    std::ifstream build(std::string(ROBOT_GAME_SOURCE_ASSETS) + "/scenes/build.json");
    const auto scenes = nlohmann::json::parse(build)["scenes"];
    const int index = doc["scene"]["build_index"].get<int>();
    // Both bounds are asserted before the lookup: a negative index cast to size_t would become a
    // huge one and read outside the array.
    ASSERT_GE(index, 0);
    ASSERT_LT(index, static_cast<int>(scenes.size()));
    EXPECT_EQ(scenes[static_cast<size_t>(index)], doc["scene"]["name"]);
    // A frame is 1/60 s, about 0.0167, so the tolerance of 0.02 lets the run end one frame early
    // or late but not two.
    EXPECT_NEAR(doc["time"]["unscaled_time"].get<double>(), 3.0, 0.02);
    EXPECT_EQ(doc["time"]["scale"], 1.0);
    EXPECT_EQ(doc["prefs"]["Level"]["type"], "int");
    EXPECT_EQ(doc["prefs"]["Level"]["value"], 2);
    EXPECT_EQ(doc["prefs"]["sound_value"]["type"], "float");
    ASSERT_TRUE(doc["objects"].is_array());
    ASSERT_FALSE(doc["objects"].empty());
    // Looks at the top-level objects only; their children are required to be present as a key but
    // aren't walked.
    for (const auto& o : doc["objects"]) {
        EXPECT_TRUE(o.contains("name") && o.contains("tag") && o.contains("active") &&
                    o.contains("children"));
    }
}

// Three failures at different stages: a scene name that can't be found, a scene file that is found
// but names an unknown component type, and an option value that isn't a number.
TEST(Driver, BadInputExitsNonZeroWithAOneLineReason) {
    TempDir dir;
    const auto assets = dir.path() / "assets";
    // The run of these assets passes no --scene, so the game starts with the scene listed here,
    // and that is how Broken gets loaded.
    write(assets / "scenes" / "build.json", R"({"scenes": ["Broken"]})");
    write(
        assets / "scenes" / "Broken.json",
        R"({"objects": [{"name": "Root", "children": [{"name": "Thing", "components": [{"type": "NoSuchType"}]}]}]})");

    GameRun unknown = run_game("--headless --frames 1 --scene Nowhere", dir);
    EXPECT_NE(unknown.status, 0);
    EXPECT_NE(unknown.err.find("Nowhere"), std::string::npos) << unknown.err;

    GameRun broken = run_game("--headless --frames 1 --assets '" + assets.string() + "'", dir);
    EXPECT_NE(broken.status, 0);
    // The message has to lead to the spot: the file, the path of the object from its root down,
    // and the type that wasn't recognised.
    EXPECT_NE(broken.err.find("Broken.json"), std::string::npos) << broken.err;
    EXPECT_NE(broken.err.find("Root/Thing"), std::string::npos) << broken.err;
    EXPECT_NE(broken.err.find("NoSuchType"), std::string::npos) << broken.err;

    GameRun bad_option = run_game("--headless --frames many", dir);
    EXPECT_NE(bad_option.status, 0);
}

// Runs three scripts over one small scene: one whose expectations hold, one whose expectation
// fails while it plays, and one that is refused for a step it can't understand.
TEST(Driver, ScriptStepsRunAtTheirTimesAndAFailedExpectationFailsTheRun) {
    TempDir dir;
    const auto assets = dir.path() / "assets";
    write(assets / "scenes" / "build.json", R"({"scenes": ["Yard"]})");
    // Body gives the script a nested path to look up, and Crate starts inactive so that an
    // expectation of "active": false has something real to match.
    write(
        assets / "scenes" / "Yard.json",
        R"({"objects": [{"name": "Robot", "children": [{"name": "Body"}]}, {"name": "Crate", "active": false}]})");
    const std::string with_assets = "--assets '" + assets.string() + "' ";
    const auto script = dir.path() / "script.json";
    // Here the steps sit under a "steps" key; the two scripts further down are bare arrays, so
    // both forms are covered. Two steps may share a time, as the pair at 1.0 does.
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
    // No --frames or --seconds is given, so 1.5 can only come from the quit step; a headless run
    // without a script would go on to 10 seconds.
    EXPECT_NEAR(doc["time"]["unscaled_time"].get<double>(), 1.5, 0.02) << "the quit step ends the run";

    // This script has no quit step, so the run has to end by itself, and the error must quote the
    // text that was expected.
    write(script, R"([{"at": 0.2, "expect_log": "a line nobody writes"}])");
    GameRun failed = run_game(with_assets + "--headless --script '" + script.string() + "'", dir);
    EXPECT_NE(failed.status, 0);
    EXPECT_NE(failed.err.find("a line nobody writes"), std::string::npos) << failed.err;

    write(script, R"([{"at": 0.2, "fly": true}])");
    GameRun malformed = run_game(with_assets + "--headless --script '" + script.string() + "'", dir);
    // Status 2 marks a script that is refused, and its steps are counted from 1 in the message, so
    // the only step here is "step 1".
    EXPECT_EQ(malformed.status, 2);
    EXPECT_NE(malformed.err.find("step 1"), std::string::npos) << malformed.err;
}

// Covers values that a lenient number parser would let through: NaN and infinity, negatives, a
// fraction for a whole number, trailing letters, and numbers too large for 64 bits.
TEST(Driver, CommandLineValuesThatCouldNeverEndARunAreRefused) {
    TempDir dir;
    // Pairs of arguments and a text the error must hold. 18446744073709551616 is 2^64, one more
    // than an unsigned 64-bit seed can hold, so it is reported as out of range and not wrapped
    // round to 0.
    const char* refused[][2] = {
        {"--seconds NaN", "--seconds"}, {"--seconds inf", "--seconds"},
        {"--seconds -1", "--seconds"},  {"--frames 99999999999999999999", "out of range"},
        {"--frames -1", "--frames"},    {"--frames 1.5", "--frames"},
        {"--seed -1", "--seed"},        {"--seed 18446744073709551616", "out of range"},
        {"--seed 12abc", "--seed"},
    };
    for (const auto& [args, reason] : refused) {
        SCOPED_TRACE(args);
        GameRun r = run_game(std::string("--headless ") + args, dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
        // Exactly one newline on stderr means the reason is a single finished line, with no usage
        // text or second error after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line:\n" << r.err;
    }
    // 2^64 - 1 is the largest seed that fits, so the limit is tested from both sides: this one
    // must play and the next number up is refused above.
    GameRun largest_seed = run_game("--headless --frames 2 --seed 18446744073709551615", dir);
    EXPECT_EQ(largest_seed.status, 0) << largest_seed.err;
}

TEST(Driver, HeadlessWithNothingElseStopsTheWayARunWithoutADisplayDoes) {
    TempDir dir;
    const auto assets = dir.path() / "assets";
    write(assets / "scenes" / "build.json", R"({"scenes": ["Yard"]})");
    write(assets / "scenes" / "Yard.json", R"({"objects": [{"name": "Robot"}]})");
    // Without a demo script, 10 simulated seconds.
    GameRun r = run_game("--headless --dump --assets '" + assets.string() + "'", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto doc = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << r.out;
    // At 60 frames a second this is 600 frames, give or take one.
    EXPECT_NEAR(doc["time"]["unscaled_time"].get<double>(), 10.0, 0.02);
}

TEST(Driver, FramesPlaysExactlyThatManyFramesWithOrWithoutAScript) {
    TempDir dir;
    const auto assets = dir.path() / "assets";
    write(assets / "scenes" / "build.json", R"({"scenes": ["Yard"]})");
    write(assets / "scenes" / "Yard.json", R"({"objects": [{"name": "Robot"}]})");
    // A script that would run on: the frame count ends it.
    write(dir.path() / "late.json", R"({"steps": [{"at": 100, "quit": true}]})");
    // Zero is the edge case: no frame is played, yet the run succeeds and still prints its dump
    // with frame_count 0 and time 0.
    for (const int frames : {0, 1, 7}) {
        // The empty string stands for no script. The other script waits for second 100, while 7
        // frames last only about 0.117 s, so its step is never reached, and an unreached step must
        // not fail the run.
        for (const std::string& script :
             {std::string(), " --script '" + (dir.path() / "late.json").string() + "'"}) {
            SCOPED_TRACE(std::to_string(frames) + script);
            GameRun r = run_game("--headless --dump --frames " + std::to_string(frames) + script +
                                     " --assets '" + assets.string() + "'",
                                 dir);
            ASSERT_EQ(r.status, 0) << r.err;
            const auto doc = nlohmann::json::parse(r.out, nullptr, false);
            ASSERT_FALSE(doc.is_discarded()) << r.out;
            EXPECT_EQ(doc["time"]["frame_count"], frames);
            // Headless time advances by a fixed 1/60 s a frame whatever the machine's speed, so
            // the tolerance can be far below one frame; 7 frames give 0.116667.
            EXPECT_NEAR(doc["time"]["unscaled_time"].get<double>(), frames / 60.0, 1e-6);
        }
    }
}

TEST(Driver, APrefsPathThatIsAFolderIsRefusedAndLeftWhereItIs) {
    TempDir dir;
    const auto folder = dir.path() / "Documents";
    write(folder / "letter.txt", "dear");
    // own_prefs is false because the arguments already name the folder as --prefs; a second
    // --prefs would compete with it.
    GameRun r = run_game("--headless --frames 2 --prefs '" + folder.string() + "'", dir, false);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("robot-game: preferences file " + folder.string() + " cannot be used (a folder)"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(std::filesystem::exists(folder / "letter.txt"));
    // Looks at the folder's own level, where a copy or a rename with "damaged" in its name would
    // show that the folder had been moved aside.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
}

// Goes through the step checks one by one, then plays a script of valid steps to show that the
// rules don't refuse too much, and ends with a syntax error.
TEST(Driver, ScriptStepsThatCouldNotFailAreRefusedAndAMissingObjectFailsItsStep) {
    TempDir dir;
    const auto assets = dir.path() / "assets";
    write(assets / "scenes" / "build.json", R"({"scenes": ["Yard"]})");
    write(assets / "scenes" / "Yard.json", R"({"objects": [{"name": "Robot"}]})");
    // The path stays the same for the whole test; only the file's contents are rewritten before
    // each run.
    const std::string with_assets = "--headless --assets '" + assets.string() + "' --script '" +
                                    (dir.path() / "script.json").string() + "'";
    // Status 1 means the script was accepted and an expectation failed during play; status 2 means
    // the script was refused.
    struct Case {
        const char* step;
        int status;
        const char* reason;
    };
    // A missing object must fail even with "active": false, since "not there" would otherwise pass
    // for "inactive". Misspelt keys such as "activ" are refused for a like reason: ignored, they
    // would leave a check that tests less than it seems to.
    const Case cases[] = {
        {R"({"at": 0.1, "expect": {"object": "NoSuchObject"}})", 1, "expected 'NoSuchObject' to exist"},
        {R"({"at": 0.1, "expect": {"object": "NoSuchObject", "active": false}})", 1,
         "expected 'NoSuchObject' to exist"},
        {R"({"at": 0.1, "expect": {"object": "Robot", "exists": "no"}})", 2, "\"exists\" is true or false"},
        {R"({"at": 0.1, "expect": {"object": "Robot", "active": 1}})", 2, "\"active\" is true or false"},
        {R"({"at": 0.1, "expect": {"object": "Robot", "activ": true}})", 2, "\"expect\" has no \"activ\""},
        {R"({"at": 0.1, "expect": {"exists": true}})", 2, "\"expect\" is"},
        {R"({"at": 0.1, "expect": {"scene": 3}})", 2, "\"scene\" is a name"},
        {R"({"at": 0.1, "quit": false})", 2, "\"quit\" is true"},
        {R"({"at": 0.1, "dump": 0})", 2, "\"dump\" is true"},
        {R"({"at": 0.1, "click": 5})", 2, "\"click\" is a text"},
        {R"({"at": 0.1, "touch": {"finger": 1, "x": 1.5, "y": 0.5, "held": true}})", 2, "\"touch\" is"},
        {R"({"at": 0.1, "touch": {"finger": 1, "x": 0.5, "y": 0.5}})", 2, "\"touch\" is"},
        {R"({"at": 0.1, "key": {"name": "", "held": true}})", 2, "\"key\" is"},
        {R"({"at": 0.1, "key": {"name": "w"}})", 2, "\"key\" is"},
        {R"({"at": 0.1, "load": "Yard", "quit": true})", 2, "exactly one"},
        {R"({"at": 0.1, "quit": true, "when": 3})", 2, "a step has no \"when\""},
        {R"({"at": 0.1, "call": {"object": "Robot", "component": "X"}})", 2, "a call names a \"method\""},
        {R"({"at": 0.1, "set": {"object": "Robot", "component": "X", "field": "F"}})", 2, "a \"value\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // The step under test comes first, so errors must say "step 1". The quit step after it
        // ends the run at 0.5 s should the first step wrongly pass.
        write(dir.path() / "script.json", std::string("[") + c.step + R"(, {"at": 0.5, "quit": true}])");
        GameRun r = run_game(with_assets, dir);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find("step 1"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    // The valid counterparts: a missing object is fine when "exists" is false, and a touch gives
    // its finger, a position and "held", first pressed and then released at a new place.
    write(dir.path() / "script.json", R"([{"at": 0.1, "expect": {"object": "Robot"}},
        {"at": 0.1, "expect": {"object": "Gone", "exists": false}},
        {"at": 0.2, "touch": {"finger": 2, "x": 0.2, "y": 0.7, "held": true}},
        {"at": 0.3, "touch": {"finger": 2, "x": 0.2, "y": 0.6, "held": false}}, {"at": 0.5, "quit": true}])");
    GameRun ok = run_game(with_assets, dir);
    EXPECT_EQ(ok.status, 0) << ok.err;

    write(dir.path() / "script.json", "[\n  {\"at\": 0.1, \"quit\": true},\n  {\"at\" 0.2}\n]");
    GameRun syntax = run_game(with_assets, dir);
    EXPECT_EQ(syntax.status, 2);
    // The third line lacks the colon after "at". Column 11 is the last character of 0.2, because
    // the parser reads the whole number before it finds that a colon was due.
    EXPECT_NE(syntax.err.find("script.json: not valid JSON: parse error at line 3, column 11"),
              std::string::npos)
        << syntax.err;
}

// Feeds nested or out-of-range input to the loaders for scenes, prefabs, ads, ad simulation,
// scripts and preferences. The exit status shows whether the game can do without the file.
TEST(Driver, HeldCrashInputsOfEveryLoaderEndTheRunWithAMessage) {
    TempDir dir;
    const std::filesystem::path held = std::filesystem::path(ROBOT_GAME_TEST_FIXTURES) / "fuzz";
    // Makes the target's folders first, as copy_file doesn't, and puts the fixture where the game
    // will look for it.
    auto copy = [](const std::filesystem::path& from, const std::filesystem::path& to) {
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    };
    const auto assets = dir.path() / "assets";
    write(assets / "scenes" / "build.json", R"({"scenes": ["Deep", "Deeper"]})");
    copy(held / "scene" / "deep_children.json", assets / "scenes" / "Deep.json");
    // This scene is shallow itself and only refers to the prefab Deep, so the depth error must
    // come from prefabs/Deep.json, reached through a scene that loads.
    write(assets / "scenes" / "Deeper.json", R"({"objects": [{"name": "a", "prefab": "Deep"}]})");
    copy(held / "prefab" / "deep_children.json", assets / "prefabs" / "Deep.json");
    copy(held / "ad_check" / "deep_sequence.json", dir.path() / "ads.json");
    copy(held / "ad_config" / "number_out_of_range.json", dir.path() / "ads_number.json");
    copy(held / "ad_sim" / "deep_settings.json", dir.path() / "sim.json");
    copy(held / "ad_sim" / "number_out_of_range.json", dir.path() / "sim_number.json");
    copy(held / "script" / "deep_steps.json", dir.path() / "script.json");
    copy(held / "prefs" / "deep_values.json", dir.path() / "deep_prefs.json");

    struct Case {
        std::string args;
        bool own_prefs;
        int status;
        // A text looked for in stdout and stderr joined together, so a case needn't say which
        // stream the message uses.
        const char* names;
    };
    const std::string a = "--headless --frames 2 --assets '" + assets.string() + "' ";
    // Broken scenes and failed checks end with 1 and a bad script with 2. Bad ad simulation
    // settings or preferences are only reported and the game plays its two frames, hence 0. The
    // preferences case passes false since it names its own file.
    const Case cases[] = {
        {a + "--scene Deep", true, 1, "Deep.json: nested deeper than 256 levels"},
        {a + "--scene Deeper", true, 1, "Deep.json: nested deeper than 256 levels"},
        {"--check-ads '" + (dir.path() / "ads.json").string() + "'", true, 1,
         "nested deeper than 256 levels"},
        {"--headless --frames 2 --ad-sim '" + (dir.path() / "sim.json").string() + "'", true, 0,
         "sim.json: nested deeper than 256 levels"},
        {"--check-ads '" + (dir.path() / "ads_number.json").string() + "'", true, 1, "number overflow"},
        {"--headless --frames 2 --ad-sim '" + (dir.path() / "sim_number.json").string() + "'", true, 0,
         "number overflow"},
        {"--headless --script '" + (dir.path() / "script.json").string() + "'", true, 2,
         "script.json: nested deeper than 256 levels"},
        {"--headless --frames 2 --prefs '" + (dir.path() / "deep_prefs.json").string() + "'", false, 0,
         "deep_prefs.json is damaged (nested deeper than 256 levels"},
        // The checker parsed on its own, without the depth limit, and died of a stack overflow.
        {"--check-scene '" + (held / "scene" / "deep_children.json").string() + "'", true, 1,
         "deep_children.json: nested deeper than 256 levels"},
        {"--check-prefab '" + (held / "prefab" / "deep_children.json").string() + "'", true, 1,
         "deep_children.json: nested deeper than 256 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // A hang is killed after a minute and shows as a status of 128 or more.
        GameRun r = run_game(c.args, dir, c.own_prefs);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE((r.out + r.err).find(c.names), std::string::npos) << r.out << r.err;
    }
}

// The script clicks Play and then calls the method that logs the line, so the same text can be
// looked for in the log file and on stderr.
TEST(Driver, ALogFileTakesTheLogAndTheTerminalKeepsOnlyWarningsAndErrors) {
    TempDir dir;
    // A form switch logs a message line.
    const auto script = dir.path() / "script.json";
    std::ofstream(script) << R"([{"at": 0.3, "click": "UICamera/MenuCanvas/PlayBtn"},
        {"at": 1.0, "call": {"component": "GamePlayManager", "method": "humnaid_to_kelto_car", "object": "GameController"}},
        {"at": 2.5, "quit": true}])";
    const auto log = dir.path() / "game.log";
    const auto r =
        testing_support::run_process(ROBOT_GAME_BINARY,
                                     {"--headless", "--scene", "gameplay_new", "--script", script.string(),
                                      "--prefs", (dir.path() / "prefs.json").string(), "--log", log.string()},
                                     dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(log);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    // This check gives the next one its meaning: the line really was logged, so its absence from
    // stderr isn't just because nothing happened.
    EXPECT_NE(written.find("i am to"), std::string::npos) << written;
    EXPECT_EQ(r.err.find("i am to"), std::string::npos) << r.err;
}

TEST(Driver, ASecondCopyOnTheSameSavesSaysItIsOpenElsewhereAndWritesNothing) {
    TempDir dir;
    const auto saves = dir.path() / "shared.json";
    // The first copy holds the saves for as long as it runs: until it is killed below.
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    // The child replaces itself with the game. Its output goes to /dev/null so that it doesn't mix
    // with the test's own.
    if (first == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(ROBOT_GAME_BINARY, ROBOT_GAME_BINARY, "--headless", "--scene", "MainMenu", "--frames",
              "999999999", "--prefs", saves.c_str(), "--log", "/dev/null", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and stream buffers copied
        // from the test process, which must not run or be flushed twice.
        _exit(127);
    }
    const auto lock = dir.path() / "shared.json.lock";
    // Waits up to 200 × 50 ms = 10 seconds for the saves to appear, the sign that the first copy
    // is up; starting the second one earlier could let it get there first.
    for (int i = 0; i < 200 && !std::filesystem::exists(saves); ++i) usleep(50 * 1000);
    ASSERT_TRUE(std::filesystem::exists(saves)) << "the first copy saved its first-run values";
    const std::string before = [&] {
        std::ifstream in(saves);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();

    // The second copy must be given the same saves, so run_game's own prefs file is turned off.
    // The full dump is searched below for the notice shown to the player.
    GameRun second =
        run_game("--headless --scene MainMenu --frames 30 --dump-full --prefs '" + saves.string() + "'", dir,
                 /*own_prefs=*/false);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.err.find("the game is open elsewhere (" + lock.string()), std::string::npos)
        << second.err;
    EXPECT_NE(second.out.find("The game is open elsewhere: this copy plays without saving"),
              std::string::npos);
    std::ifstream in(saves);
    // Compares the contents byte for byte, so even a rewrite that changed one value would be
    // noticed.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before) << "the second copy wrote nothing";
    // The frame count is too large for the first copy to end by itself soon, so it is killed, and
    // waitpid then collects it so that no zombie stays behind.
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
}

// Builds a table of runs, starts them together and then checks them in order. Inputs the game
// needs end the run with 1 or 2; without ad settings or a log it plays on and ends with 0.
TEST(Driver, APipeOrAnEndlessDeviceGivenForAFileEndsTheRunWithAReasonNamingIt) {
    TempDir dir;
    const auto zero = dir.path() / "zero.json";
    // The link gives the endless device an ordinary .json path, which is also the name the error
    // must show.
    std::filesystem::create_symlink("/dev/zero", zero);
    int pipes = 0;
    // A pipe of its own for each run, so no run is another's writer or reader; nothing writes to it.
    const auto new_pipe = [&] {
        const auto pipe = dir.path() / ("pipe" + std::to_string(pipes++) + ".json");
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns a
        // string.
        EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        return pipe.string();
    };
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;  // on stdout or stderr
    };
    std::vector<Case> cases;
    for (const bool pipe : {true, false}) {
        // Each used to hang on the pipe, or read /dev/zero until it died of bad_alloc.
        const std::string why = pipe ? "nothing came through it for 5 seconds" : "is larger than";
        // With pipes, a call makes a new one, so f is fetched again before each case; with the
        // device it is the same link every time.
        const auto file = [&] { return pipe ? new_pipe() : zero.string(); };
        std::string f = file();
        cases.push_back({{"--headless", "--script", f}, 2, f + ": cannot read the script: it " + why});
        f = file();
        cases.push_back({{"--headless", "--frames", "2", "--ad-sim", f},
                         0,
                         f + ": cannot read the ad simulation settings (it " + why});
        f = file();
        cases.push_back({{"--check-ads", f}, 1, f + ": the file cannot be read: it " + why});
        f = file();
        cases.push_back({{"--check-scene", f}, 1, f + ": cannot read the scene file: it " + why});
        f = file();
        cases.push_back({{"--check-prefab", f}, 1, f + ": cannot read the prefab file: it " + why});
    }
    // The loop ends with the device, so the last case is --check-prefab on /dev/zero, and its text
    // becomes "it is larger than 32 MB, the most a prefab file may hold". Adding or reordering
    // cases above would attach this to the wrong one.
    cases.back().says += " 32 MB, the most a prefab file may hold";
    // A log that is a pipe nobody reads is reported and the game plays on; /dev/null takes the log.
    const std::string log_pipe = new_pipe();
    cases.push_back({{"--headless", "--frames", "2", "--log", log_pipe},
                     0,
                     "cannot write log file " + log_pipe + ": no program reads that pipe"});
    // An empty text is found in any output, so for this case and the next the real check is the
    // one on "log file" at the end of the loop below.
    cases.push_back({{"--headless", "--frames", "2", "--log", "/dev/null"}, 0, ""});
    cases.push_back({{"--headless", "--frames", "2", "--log", zero.string()}, 0, ""});

    // Side by side: each pipe case waits its five seconds.
    std::vector<std::future<testing_support::ProcessRun>> runs;
    for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<std::string> args = cases[i].args;
        // Runs at the same time must not share saves, or the later ones would find the game open
        // elsewhere and add that to their output.
        args.insert(args.end(), {"--prefs", (dir.path() / ("prefs" + std::to_string(i) + ".json")).string()});
        // The cases about the log bring their own --log and keep it; the others get a numbered
        // file.
        if (std::find(args.begin(), args.end(), "--log") == args.end())
            args.insert(args.end(), {"--log", (dir.path() / ("game" + std::to_string(i) + ".log")).string()});
        const auto scratch = dir.path() / ("run" + std::to_string(i));
        std::filesystem::create_directories(scratch);
        // launch::async forces a thread for each run; the default policy could put them off until
        // get() and play them one after another. The arguments and folder are captured by value
        // because the loop's variables are gone before the run ends.
        runs.push_back(std::async(std::launch::async, [args, scratch] {
            return testing_support::run_process(ROBOT_GAME_BINARY, args, scratch, 60);
        }));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const auto r = runs[i].get();
        // The last two arguments carry the case's number: a case without its own --log shows
        // "--log" and game3.log, say, and one with it shows "--prefs" and prefs10.json.
        SCOPED_TRACE(c.args[c.args.size() - 2] + " " + c.args.back());
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
        if (c.says.empty()) {
            EXPECT_EQ(r.err.find("log file"), std::string::npos) << r.err;
        }
    }
}

TEST(Driver, AFocusStepSendsTheGameToTheBackgroundAndBack) {
    TempDir dir;
    const auto script = dir.path() / "script.json";
    // The panel is expected 0.2 s after the focus is lost. A failed expectation gives a non-zero
    // status, so the status check below is what proves that the game paused.
    std::ofstream(script) << R"([{"at": 0.3, "click": "UICamera/MenuCanvas/PlayBtn"},
        {"at": 1.0, "focus": false},
        {"at": 1.2, "expect": {"object": "UICamera/MenuCanvas/PausePanel", "active": true}},
        {"at": 1.4, "focus": true},
        {"at": 1.6, "quit": true}])";
    const auto r = testing_support::run_process(
        ROBOT_GAME_BINARY,
        {"--headless", "--scene", "gameplay_new", "--script", script.string(), "--prefs",
         (dir.path() / "prefs.json").string(), "--log", (dir.path() / "game.log").string()},
        dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    // A "focus" that isn't a boolean is refused with status 2, like the malformed steps tested
    // above, and not read as true or false.
    std::ofstream(script) << R"([{"at": 0.1, "focus": "away"}])";
    const auto bad = testing_support::run_process(
        ROBOT_GAME_BINARY,
        {"--headless", "--script", script.string(), "--prefs", (dir.path() / "prefs.json").string()},
        dir.path());
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("\"focus\" is true or false"), std::string::npos) << bad.err;
}
