// The level designer's tools: the scene checker on mistakes put into a copy of the shipped gameplay
// scene, the component reference, the full dump, and the messages that point at the right name.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/driver/driver.h"
#include "combat/enemies/AI_Contoller.h"
#include "engine/core/scene_loader.h"
#include "engine/engine.h"
#include "support/world.h"

using nlohmann::json;
using testing_support::TempDir;

namespace {

// What one run of the game left behind. The tests look for the checker's reports in `out` and for
// the errors of other runs in `err`.
struct Result {
    int status;
    std::string out, err;
};

// Runs the game's command line inside this process and catches both streams. The arguments are
// taken by value because the program name and, if missing, the assets folder are added to them.
Result game(std::vector<std::string> args) {
    // The assets folder is process-wide: each run names its own.
    if (std::find(args.begin(), args.end(), "--assets") == args.end())
        args.insert(args.end(), {"--assets", ROBOT_GAME_SOURCE_ASSETS});
    // The program name takes the first place, as in argv, so the callers pass only the options.
    args.insert(args.begin(), "robot-game");
    std::ostringstream out, err;
    // Run before the result is built, so that both streams are complete when they are read.
    const int status = robot_game::run(args, out, err);
    return {status, out.str(), err.str()};
}

// Parses the file anew at each call, so a test can change its copy freely. A missing or malformed
// file throws.
json shipped_scene(const std::string& name) {
    std::ifstream in(std::string(ROBOT_GAME_SOURCE_ASSETS) + "/scenes/" + name + ".json");
    return json::parse(in);
}

// An object of a scene document by its path of names (a prefab instance may go by its prefab's name).
json& object_at(json& doc, const std::string& path) {
    // Goes down one name at a time: "Level 0/Enemies/Machine 1" looks for Level 0 among the top
    // objects, then Enemies among its children, then Machine 1. The result refers into the
    // document, so adding to the list that holds it can leave it dangling.
    json* list = &doc["objects"];
    json* found = nullptr;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string name =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Cleared for each name; otherwise a missing child would return its parent from the step
        // before.
        found = nullptr;
        // The search does not stop at the first match, so of several siblings with one name the
        // last is taken.
        for (auto& o : *list)
            if (o.value("name", o.value("prefab", "")) == name) found = &o;
        if (!found) throw std::runtime_error("no object " + path);
        if (slash == std::string::npos) break;
        // An object without children gets a null entry here. Looping over null visits nothing, so
        // the next name ends in the exception.
        list = &(*found)["children"];
        start = slash + 1;
    }
    return *found;
}

// Gives the fields of the first component of that type, to be changed in place. If the entry has
// no fields yet, asking for them adds a null that a later assignment fills.
json& fields_of(json& object, const std::string& type) {
    for (auto& c : object["components"])
        if (c["type"] == type) return c["fields"];
    throw std::runtime_error("no component " + type);
}

// Takes the named component types off this object and everything below it.
void remove_components(json& object, const std::vector<std::string>& types) {
    auto& list = object["components"];
    // An object without components gets a null here, which the check passes over. The loop runs
    // from the end, so erasing an entry does not shift those still to be looked at.
    if (list.is_array())
        for (size_t i = list.size(); i-- > 0;)
            if (std::find(types.begin(), types.end(), list[i]["type"].get<std::string>()) != types.end())
                list.erase(i);
    if (object.contains("children"))
        for (auto& c : object["children"]) remove_components(c, types);
}

// One way to spoil the shipped scene and the report it must cause. `where` follows directly after
// the file name in the report, and `says` may stand anywhere in the output.
struct Mistake {
    const char* name;
    std::function<void(json&)> make;
    bool error;         // false: a warning, which fails only with --strict
    const char* where;  // the object path the report names
    const char* says;
};

const Mistake kMistakes[] = {
    {"NoCamera",
     [](json& d) {
         // All three types have to go: if one kind of camera stayed, the scene could still have an
         // active one.
         for (auto& o : d["objects"]) remove_components(o, {"Camera", "FollowCamera", "FlyerCamera"});
     },
     true, "", "no active camera"},
    {"DuplicateSiblingNames",
     [](json& d) {
         // Level 0 already has a Cover 1, so this makes the second of that name.
         object_at(d, "Level 0")["children"].push_back({{"name", "Cover 1"}});
     },
     false, "object 'Level 0'", "2 objects named 'Cover 1'"},
    {"EnemyInsideAnObstacle",
     [](json& d) {
         // Takes the position from the cover itself, so the case still holds when the shipped
         // layout moves.
         object_at(d, "Level 0/Enemies/Machine 1")["transform"]["position"] =
             object_at(d, "Level 0/Cover 1")["transform"]["position"];
     },
     false, "object 'Level 0/Enemies/Machine 1'", "inside the static collider of 'Level 0/Cover 1'"},
    {"NavAgentOffTheMesh",
     [](json& d) {
         object_at(d, "Level 0/Enemies/Machine 2")["transform"]["position"] = {500, 0, 500};
     },
     false, "object 'Level 0/Enemies/Machine 2'", "off the nav mesh"},
    {"EnumerationNumberOutOfRange", [](json& d) { fields_of(object_at(d, "Sun"), "Light")["type"] = 42; },
     true, "object 'Sun', component 'Light', field 'type'",
     "42 is not a value of LightType (values: directional (0)"},
    {"FractionInAnIntegerField",
     [](json& d) { fields_of(object_at(d, "GameController"), "GamePlayManager")["Level_Number"] = 2.5; },
     true, "object 'GameController', component 'GamePlayManager', field 'Level_Number'", "the fraction 2.5"},
    {"QuotaRecordAgainstTheEnemiesPlaced",
     [](json& d) {
         // Three enemies are placed, so a quota of 2 would end the level with one still standing.
         fields_of(object_at(d, "GameController"), "GamePlayManager")["EV"][0]["Total_Level_Enemy"] = 2;
     },
     true, "object 'Level 0'",
     "EV[0].Total_Level_Enemy is 2, but 3 enemies are placed: the level completes with 1"},
    {"QuotaKindAgainstTheEnemiesPlaced",
     [](json& d) { fields_of(object_at(d, "GameController"), "GamePlayManager")["EV"][1]["total_heli"] = 0; },
     true, "object 'Level 1'", "EV[1].total_heli is 0, but 1 heli enemy is placed"},
    {"MissingPerLevelEntry",
     [](json& d) {
         // Removes the last of ten entries. Indices 0 to 8 remain, and level 9 is the one left
         // without a text.
         fields_of(object_at(d, "GameController"), "GamePlayManager")["Objective_Texts"].erase(9);
     },
     true, "object 'GameController'",
     "GamePlayManager.Objective_Texts has 9 entries for 10 levels: level 9 has no"},
    // Where things stand, per level with its root on: warnings, which fail with --strict.
    {"KitSpotInsideAWall",
     [](json& d) {
         object_at(d, "HealthKitSpots/Spot 0")["transform"]["position"] = {40, 0, -7};
     },
     false, "object 'HealthKitSpots/Spot 0'",
     "a health-kit spot of level 0 at (40, 0, -7) is inside the static collider of 'Level 0/Wall East'"},
    {"EnemyOutsideTheWalls",
     [](json& d) {
         // The walls of level 0 end at x 40.5, so 60 is well outside them.
         object_at(d, "Level 0/Enemies/Machine 1")["transform"]["position"] = {60, 0, 0};
     },
     false, "object 'Level 0/Enemies/Machine 1'",
     "the enemy at (60, 0, 0) is outside the walls of level 0 (x -40.5 to 40.5"},
    {"PatrolPointInsideABuilding",
     [](json& d) {
         object_at(d, "Level 0/Patrol 1/Point 1")["transform"]["position"] = {26, 0, 26};
     },
     false, "object 'Level 0/Patrol 1/Point 1'",
     "a patrol point of 'Level 0/Enemies/Machine 1' at (26, 0, 26) is inside the static collider of 'Level "
     "0/Building 1'"},
    {"PatrolPointBeyondTheDivider",
     [](json& d) {
         // The complaint expected here is about the way, not the spot: the point cannot be walked
         // to from the level's start.
         object_at(d, "Level 3/Patrol 1/Point 1")["transform"]["position"] = {-20, 0, 40};
     },
     false, "object 'Level 3/Patrol 1/Point 1'", "cannot be reached on foot from the start point of level 3"},
    {"RequiredReferenceNotSet",
     [](json& d) { fields_of(object_at(d, "GameController"), "GamePlayManager")["LevelFail"] = nullptr; },
     true, "object 'GameController', component 'GamePlayManager', field 'LevelFail'",
     "not set: it wants an object (level-failed panel)"},
    {"RequiredTextNotSet",
     [](json& d) { fields_of(object_at(d, "GameController"), "GamePlayManager").erase("timeText"); }, true,
     "object 'GameController', component 'GamePlayManager', field 'timeText'",
     "not set: it wants an object with a Text component (shows the clock)"},
    {"MissingStartPoint",
     [](json& d) {
         // The entry is set to null instead of erased: the list keeps its length, and level 3
         // alone loses its start point.
         fields_of(object_at(d, "GameController"), "GamePlayManager")["Player_Positions"][3] = nullptr;
     },
     true, "object 'GameController'", "level 3 has no start point"},
};

// Without this googletest would have to describe the struct by its raw bytes, as it has no printer
// for it.
void PrintTo(const Mistake& m, std::ostream* os) {
    *os << m.name;
}

class CheckScene : public testing::TestWithParam<Mistake> {};

// Each case spoils a fresh copy of the scene, writes it outside the assets folder and has it
// checked by path, so the shipped file is never touched.
TEST_P(CheckScene, ReportsTheMistakeWithItsObjectPath) {
    const Mistake& m = GetParam();
    TempDir dir;
    json doc = shipped_scene("gameplay_new");
    m.make(doc);
    const auto file = (dir.path() / "copy.json").string();
    std::ofstream(file) << doc.dump(1);

    const Result r = game({"--check-scene", file});
    // The severity, the file and the object have to stand together in one piece. NoCamera has an
    // empty `where`, as its mistake belongs to no object.
    const std::string line = std::string(m.error ? "error: " : "warning: ") + file + ": " + m.where;
    EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(m.says), std::string::npos) << r.out;
    // A lone warning leaves the exit status at 0; the second run with --strict must turn the same
    // warning into 1.
    EXPECT_EQ(r.status, m.error ? 1 : 0) << r.out;
    if (!m.error) {
        EXPECT_EQ(game({"--check-scene", file, "--strict"}).status, 1);
    }
}

// The names go into the test names unchanged, so they have to be made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(GameplayCopy, CheckScene, testing::ValuesIn(kMistakes),
                         [](const auto& info) { return std::string(info.param.name); });

// Values a shipped component would divide by or overflow on; each is refused where it is read.
struct Limit {
    const char* type;
    const char* field;
    json value;
    const char* says;
};

// Each value is one that JSON can write and the field's type can hold, so only the limit
// registered for the field can refuse it.
const Limit kLimits[] = {
    {"ParticleEmitter", "rate", 1e38, "1e+38 is above 100000"},
    {"HudFeedback", "flash_seconds", 0, "0 is refused here"},
    {"HudFeedback", "marker_seconds", 0, "0 is refused here"},
    {"Nuclear_bomb", "NukeDuration", 0, "0 is refused here"},
    {"Spinner", "axis", json::array({1e38, 0, 0}), "component 0: 1e+38 is above 1e+06"},
};

// The same document goes to the scene loader directly and to the checker as a file, and both must
// name the same object, component and field.
TEST(FieldLimits, ShippedComponentsRefuseWhatTheyCannotUseInTheLoaderAndTheChecker) {
    for (const Limit& l : kLimits) {
        SCOPED_TRACE(std::string(l.type) + "." + l.field);
        // The camera is there so that the checker does not also report a scene without one, which
        // would give status 1 by itself.
        const json doc = {
            {"objects",
             json::array(
                 {{{"name", "Holder"},
                   {"components", json::array({{{"type", l.type}, {"fields", {{l.field, l.value}}}}})}},
                  {{"name", "Camera"}, {"components", json::array({{{"type", "Camera"}}})}}})}};
        const std::string where =
            std::string("object 'Holder', component '") + l.type + "', field '" + l.field + "'";
        testing_support::World world;
        std::string error;
        try {
            // The built scene is dropped at once: only the exception matters. If nothing is
            // thrown, `error` stays empty and the checks below fail.
            engine::SceneBuilder(world.engine(), "limits.json").build_scene(doc);
        } catch (const engine::LoadError& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(where), std::string::npos) << error;
        EXPECT_NE(error.find(l.says), std::string::npos) << error;

        TempDir dir;
        const auto file = (dir.path() / "limits.json").string();
        std::ofstream(file) << doc.dump();
        const Result r = game({"--check-scene", file});
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("error: " + file + ": " + where), std::string::npos) << r.out;
    }
}

// Whether the run printed `text`; the output when it did not.
testing::AssertionResult printed(const Result& r, const std::string& text) {
    // Returning an AssertionResult lets EXPECT_TRUE show the whole output on a failure, where a
    // bool would only say false.
    if (r.out.find(text) != std::string::npos) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no \"" << text << "\" in:\n" << r.out;
}

// Every message that names a part of the file gives its line and column: the field's value, the
// component's entry, or the object's.
TEST(CheckScene, MessagesGiveTheLineAndColumnOfWhatTheyName) {
    TempDir dir;
    const auto file = (dir.path() / "placed.json").string();
    std::ofstream(file) << "{\"objects\": [\n"
                           "  {\"name\": \"Camera\", \"components\": [{\"type\": \"Camera\"}]},\n"
                           "  {\"name\": \"Crate\", \"components\": [\n"
                           "    {\"type\": \"BoxCollider\", \"fields\": {\"size\": \"big\"}},\n"
                           "    {\"type\": \"Ligth\"}]},\n"
                           "  {\"name\": \"Crate\"}\n"
                           "]}\n";
    const Result r = game({"--check-scene", file});
    EXPECT_TRUE(printed(r, "field 'size': expected [x, y, z], got a string (line 4, column 48)"));
    EXPECT_TRUE(printed(
        r, "component 'Ligth': unknown component type 'Ligth'; did you mean 'Light'? (line 5, column 5)"));
    // The expected text ends with the line break, which proves that no line and column follow it.
    EXPECT_TRUE(
        printed(r, "2 objects named 'Crate' at the top level: a path to 'Crate' names only the first\n"))
        << "a message about the whole file names no place";
}

// What components look for only when they run is asked for before play.
TEST(CheckScene, AsksForWhatComponentsLookForAtRunTime) {
    TempDir dir;
    const json race = shipped_scene("RaceTrack");
    std::ifstream in(std::string(ROBOT_GAME_TEST_FIXTURES) + "/arena_rig.json");
    json arena = json::parse(in);
    // Puts two objects of the race scene into the arena, whose own rig does not carry the tag that
    // the race gates ask for.
    for (const auto& o : race["objects"])
        if (o["name"] == "TrackManager" || o["name"] == "Path Line") arena["objects"].push_back(o);
    const auto file = (dir.path() / "arena_track.json").string();
    std::ofstream(file) << arena.dump(1);
    // With --strict the status is 1 for warnings as well, so this does not depend on how severe
    // the report is.
    Result r = game({"--check-scene", file, "--strict"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(
        printed(r,
                "the race gates count the Zindle only when its top object 'PlayerRig' carries the tag "
                "\"Player\" (it has \"Untagged\")"));

    // The camera object has a Camera component but no tag, so a lookup by the tag MainCamera finds
    // nothing.
    const json lines = {
        {"objects", json::array({{{"name", "Camera"}, {"components", json::array({{{"type", "Camera"}}})}},
                                 {{"name", "Path Line"},
                                  {"components", json::array({{{"type", "LineRenderer"}},
                                                              {{"type", "LineRendererShader"}}})}}})}};
    const auto lines_file = (dir.path() / "lines.json").string();
    std::ofstream(lines_file) << lines.dump();
    r = game({"--check-scene", lines_file});
    // Without --strict the same kind of finding leaves the status at 0.
    EXPECT_EQ(r.status, 0) << "a warning: " << r.out;
    EXPECT_TRUE(printed(
        r, "warning: " + lines_file +
               ": object 'Path Line': LineRendererShader looks for an object tagged \"MainCamera\" and "
               "the scene has none"));
}

TEST(CheckScene, HoldsTheGameplayLevelsAndTheMenuButtonsToTheLevelList) {
    TempDir dir;
    json gameplay = shipped_scene("gameplay_new");
    // A reference into the document, so the swap below changes the scene that is written out.
    json& levels = fields_of(object_at(gameplay, "GameController"), "GamePlayManager")["Levels"];
    // After the swap index 2 holds Level 3 and index 3 holds Level 2. The number of levels is
    // unchanged, so only a comparison by name can notice it.
    std::swap(levels[2], levels[3]);
    const auto gameplay_file = (dir.path() / "gameplay_new.json").string();
    std::ofstream(gameplay_file) << gameplay.dump(1);
    Result r = game({"--check-scene", gameplay_file});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(printed(
        r, "error: " + gameplay_file +
               ": object 'GameController': GamePlayManager.Levels[2] is 'Level 3', but the level list "
               "(resources/levels.json) names 'Level 2' for level 2"));

    json menu = shipped_scene("MainMenu");
    // The second click action carries the level number. Level 4's button now opens 5 while its
    // name still says 4.
    fields_of(object_at(menu, "Canvas/LevelSelection/Level 4"), "Button")["on_click"][1]["arg"] = 5;
    // A second mistake on another button; one run has to report both.
    fields_of(object_at(menu, "Canvas/LevelSelection/Level 6"), "LockedFeedback")["level"] = 7;
    const auto menu_file = (dir.path() / "menu.json").string();
    std::ofstream(menu_file) << menu.dump(1);
    r = game({"--check-scene", menu_file});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        printed(r, "error: " + menu_file +
                       ": object 'Canvas/LevelSelection/Level 4': the button for level 4 opens level 5"));
    EXPECT_TRUE(printed(
        r, "object 'Canvas/LevelSelection/Level 6': the button for level 6 has LockedFeedback.level 7"));
}

// Puts in three errors (a component type, a field and a prefab, each misspelt) and one warning (a
// second object named Start in Level 0), and expects all of them from one run.
TEST(CheckScene, ReportsEveryLoadErrorInOneRunErrorsBeforeWarnings) {
    TempDir dir;
    json doc = shipped_scene("gameplay_new");
    object_at(doc, "Sun")["components"][0]["type"] = "Ligth";
    fields_of(object_at(doc, "GameController"), "GamePlayManager")["Levle_Number"] = 1;
    object_at(doc, "Level 0")["children"].push_back({{"prefab", "LevelEnemyMachin"}});
    object_at(doc, "Level 0")["children"].push_back({{"name", "Start"}});
    const auto file = (dir.path() / "copy.json").string();
    std::ofstream(file) << doc.dump(1);

    const Result r = game({"--check-scene", file});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.out.find("object 'Sun', component 'Ligth': unknown component type 'Ligth'; did you mean 'Light'?"),
        std::string::npos)
        << r.out;
    EXPECT_NE(
        r.out.find("field 'Levle_Number': unknown field of GamePlayManager; did you mean 'Level_Number'?"),
        std::string::npos)
        << r.out;
    // The instance is named by its prefab, not '?'.
    EXPECT_NE(r.out.find("object 'Level 0/LevelEnemyMachin': prefab 'LevelEnemyMachin'"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("did you mean 'LevelEnemyMachine'?"), std::string::npos) << r.out;
    // If the last error comes before the first warning, every error comes before every warning.
    const size_t last_error = r.out.rfind("error: ");
    const size_t first_warning = r.out.find("warning: ");
    // Has to be checked first: npos is the largest size_t, so the comparison below would pass if
    // there were no warning at all.
    ASSERT_NE(first_warning, std::string::npos) << r.out;
    EXPECT_LT(last_error, first_warning) << r.out;
    // Exactly three: the duplicate name must not be counted among the errors.
    EXPECT_NE(r.out.find(": 3 errors, "), std::string::npos) << r.out;
}

// Uses a small assets folder of its own in which Arena is listed in build.json and Draft exists
// only as a file, so that "misspelt" and "not listed" give different messages.
TEST(CheckScene, UnknownNamesSayWhatIsNear) {
    TempDir dir;
    const auto assets = dir.path() / "assets";
    std::filesystem::create_directories(assets / "scenes");
    // The shipped prefabs are copied so that the misspelt prefab name has a near one to be matched
    // with.
    std::filesystem::copy(std::string(ROBOT_GAME_SOURCE_ASSETS) + "/prefabs", assets / "prefabs");
    std::ofstream(assets / "scenes" / "build.json") << R"({"scenes": ["Arena"]})";
    std::ofstream(assets / "scenes" / "Arena.json") << R"({"objects": [{"name": "Camera"}]})";
    std::ofstream(assets / "scenes" / "Draft.json") << R"({"objects": []})";

    // Naming --assets here keeps game() from adding the shipped folder.
    Result r = game({"--assets", assets.string(), "--check-scene", "Arenna"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("unknown scene 'Arenna'; did you mean 'Arena'?"), std::string::npos) << r.out;
    // A played scene reads preferences and writes a log, so both are pointed into the temporary
    // folder. The message of this run is expected in `err`, while the checker's go to `out`.
    r = game({"--assets", assets.string(), "--headless", "--scene", "Draft", "--frames", "1", "--prefs",
              (dir.path() / "prefs.json").string(), "--log", (dir.path() / "game.log").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("unknown scene 'Draft': " + (assets / "scenes" / "Draft.json").string() +
                         " exists but is not listed in scenes/build.json"),
              std::string::npos)
        << r.err;
    r = game({"--assets", assets.string(), "--check-prefab", "PlayerShott"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("did you mean 'PlayerShot'?"), std::string::npos) << r.out;
}

TEST(ListComponents, ATypeWithItsFieldsTypesDefaultsAndEnumerationValues) {
    Result r = game({"--list-components", "GunFire"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("### GunFire"), std::string::npos);
    EXPECT_NE(r.out.find("| `health` | float | `100.0` |"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("| `Enemies` | list of object reference | `[]` |"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("`Check_Enemi()`"), std::string::npos) << r.out;

    r = game({"--list-components", "AI_Contoller"});
    EXPECT_NE(
        r.out.find(
            "| `CheckPlayer` | PlayerCheck | `\"Car_Robot\"` | Car_Robot (0), Drone (1), shooter (2) |"),
        std::string::npos)
        << r.out;

    // An unknown name fails the run, and the suggestion goes to `err`; `out` is kept for the
    // reference itself.
    r = game({"--list-components", "GunFyre"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("did you mean 'GunFire'?"), std::string::npos) << r.err;
}

TEST(DumpFull, ShowsThePlayersWorldPositionAfterItMoved) {
    TempDir dir;
    const auto script = dir.path() / "start.json";
    // The game is started at 0.2 and the run quits at 0.5, which leaves time for the car to be put
    // at the start before the dump is taken.
    std::ofstream(script) << R"([
        {"at": 0.2, "call": {"object": "GameController", "component": "GamePlayManager", "method": "start_game"}},
        {"at": 0.5, "quit": true}])";
    const Result r =
        game({"--headless", "--scene", "gameplay_new", "--script", script.string(), "--dump-full", "--prefs",
              (dir.path() / "prefs.json").string(), "--log", (dir.path() / "game.log").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole output is parsed as one document, so nothing but the dump may be printed to it.
    const json doc = json::parse(r.out);
    // Looks among the direct entries of one list and gives null when the name is missing. The
    // lookups below pass that null on, so one assertion covers the whole chain.
    auto child = [](const json& list, const std::string& name) -> const json* {
        for (const auto& o : list)
            if (o["name"] == name) return &o;
        return nullptr;
    };
    const json* car = child(doc["objects"], "Car");
    const json* body = car ? child((*car)["children"], "Body") : nullptr;
    const json* level = child(doc["objects"], "Level 0");
    const json* start = level ? child((*level)["children"], "Start") : nullptr;
    ASSERT_TRUE(body && start);
    // Level 0 starts the car at its start point; the file puts it elsewhere.
    const json& p = (*body)["world"]["position"];
    // Only x and z, entries 0 and 2, are compared, each within half a unit. The height may differ
    // between the car's body and the start marker.
    const json& s = (*start)["world"]["position"];
    EXPECT_NEAR(p[0].get<double>(), s[0].get<double>(), 0.5);
    EXPECT_NEAR(p[2].get<double>(), s[2].get<double>(), 0.5);
    EXPECT_EQ((*body)["world"]["rotation"].size(), 3u);
    EXPECT_EQ((*body)["world"]["scale"].size(), 3u);
    bool has_gun = false;
    // It is enough that the field is there; its value is left open because the game has already
    // been running.
    for (const auto& c : (*body)["component_fields"])
        if (c["type"] == "GunFire") has_gun = c["fields"].contains("health");
    EXPECT_TRUE(has_gun);
}

// First the checker has to accept the arena without a single warning, then the arena is played, to
// show that a scene passing the check does work.
TEST(PlayerRig, DropsIntoAnArenaWhoseEnemiesAimAtTheStartForm) {
    const auto arena = testing_support::World::fixture_path("arena_rig");
    EXPECT_EQ(game({"--check-scene", arena.string(), "--strict"}).status, 0);

    testing_support::World world;
    ASSERT_EQ(world.engine().load_scene_file(arena).message(), "");
    world.step();
    engine::SceneObject* controller = world.find("GameController");
    ASSERT_TRUE(controller);
    // Calls the method on the controller's last component, so the fixture has to keep the
    // component that has start_game at the end of its list.
    engine::call_method(*controller->components().back(), "start_game");
    world.step(5);
    engine::SceneObject* body = world.find("PlayerRig/Car/Body");
    ASSERT_TRUE(body);
    // The start point is read from the scene, not written down here, so the fixture's layout can
    // change without touching the test.
    const engine::Vec3 start = world.find("Level 0/Start")->transform().position();
    EXPECT_NEAR(body->transform().position().x, start.x, 0.5);
    EXPECT_NEAR(body->transform().position().z, start.z, 0.5);
    engine::SceneObject* enemy = world.find("Level 0/Enemies/Machine 1");
    ASSERT_TRUE(enemy);
    // The enemy has to aim at the Body that moves, not at the rig's top object or the Car above
    // it.
    EXPECT_EQ(enemy->get_component<AI_Contoller>()->Player.get(), body);
}

}  // namespace
