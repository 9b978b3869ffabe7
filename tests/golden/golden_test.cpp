// What the game prints for a fixed set of runs, held in files beside this one: a change that was meant to
// keep behaviour (a split, a new error type) must leave every one of them as it was. After a change of
// behaviour made on purpose, rewrite them (ROBOT_GAME_UPDATE_GOLDEN=1 build/test/tests/golden_tests) and read
// the difference in the same commit.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>

#include "ads/mediation/base/AdSequence.h"
#include "app/driver/script.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/events.h"
#include "engine/core/json_read.h"
#include "engine/core/registry.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "gameplay/GamePlayManager.h"
#include "platform/sdk/common/ad_sim.h"
#include "support/process.h"
#include "support/world.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// Runs the game, its loaders and the form switches on fixed input, gathers what each says into one
// text and compares that with a file under tests/golden/expected. Most texts pass through
// portable() first, which takes out what differs between checkouts and runs, and all end in
// expect_golden(), which compares or rewrites. The three paths build on each other: the source
// folder is two levels above the fixtures, and the held files lie inside it, so an update run
// changes the source tree itself.
const fs::path kFixtures = ROBOT_GAME_TEST_FIXTURES;
const fs::path kSource = kFixtures.parent_path().parent_path();
const fs::path kExpected = kSource / "tests" / "golden" / "expected";

// Binary mode keeps each byte as it is, line ends included, which both the exact comparison and
// the sound files need. A file that cannot be opened reads as "".
std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The search goes on behind the text just put in, so a replacement that contains the searched text
// is not replaced again and the loop ends.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
    // An empty search text is found at every position, so the loop would never finish.
    if (from.empty()) return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The same text from every checkout and every run: the folders that differ are named by a mark.
std::string portable(std::string text, const fs::path& scratch) {
    // The scratch folder goes first: if it lay inside the source folder, replacing the source
    // first would change the start of its path, and it would no longer be found.
    replace_all(text, scratch.string(), "<scratch>");
    replace_all(text, kSource.string(), "<source>");
    // A damaged save is kept under the time it was found.
    static const std::regex stamp("damaged-[0-9]{8}-[0-9]{6}");
    // For example, damaged-12345678-123456 becomes damaged-<time>; the rest of the file's name
    // stays and is still compared.
    return std::regex_replace(text, stamp, "damaged-<time>");
}

// Compares `actual` with the held file, or writes it there when asked to.
void expect_golden(const std::string& name, const std::string& actual) {
    const fs::path file = kExpected / (name + ".txt");
    // Only a value that begins with 1 asks for rewriting; unset, empty or 0 compares as usual.
    if (const char* update = std::getenv("ROBOT_GAME_UPDATE_GOLDEN"); update && *update == '1') {
        fs::create_directories(kExpected);
        std::ofstream(file, std::ios::binary) << actual;
        // An update run compares nothing, so it passes whatever the game printed.
        return;
    }
    ASSERT_TRUE(fs::exists(file)) << file << " is missing; write it with ROBOT_GAME_UPDATE_GOLDEN=1";
    const std::string expected = read_all(file);
    if (expected == actual) return;
    // The first line that differs, then both texts whole.
    std::istringstream a(expected), b(actual);
    std::string la, lb;
    // Counts the lines that agree, starting from 1: when the first two are equal and the third is
    // not, the loop stops with line at 3 and la and lb holding the two third lines.
    int line = 1;
    while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
    ADD_FAILURE() << name << ": differs from " << file << " at line " << line << "\n  held: " << la
                  << "\n  now:  " << lb << "\n--- now in full ---\n"
                  << actual;
}

// ---- the command line ----

// A dump as one line an object, its depth shown by the indent, so that the held file stays small and a
// difference names the object it is in.
void dump_lines(const nlohmann::json& o, int depth, std::string& out) {
    // Works on a copy, because the children are taken out of the object's own line and are still
    // needed from `o` for the recursion below.
    nlohmann::json self = o;
    self.erase("children");
    // dump() without an indent writes everything on one line and escapes line breaks inside
    // strings, so one object is always exactly one line.
    out += std::string(static_cast<size_t>(depth), ' ') + self.dump() + "\n";
    if (o.contains("children"))
        for (const auto& c : o["children"]) dump_lines(c, depth + 1, out);
}

// Only a scene dump, known by its "objects" key, is reshaped; any other output, such as the help
// text, comes back untouched. Parsing is told not to throw, since most runs print something that
// is not JSON.
std::string readable(const std::string& out) {
    const auto doc = nlohmann::json::parse(out, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("objects")) return out;
    std::string text;
    // The JSON library keeps an object's keys sorted, so the order here does not depend on the
    // order the game printed them in.
    for (const auto& [key, value] : doc.items()) {
        if (key == "objects") continue;
        // The UI's elements one a line, as the objects are.
        if (key == "ui" && value.is_object() && value.contains("elements")) {
            text += "ui.screen: " + value["screen"].dump() + "\nui.elements:\n";
            for (const auto& e : value["elements"]) text += " " + e.dump() + "\n";
            continue;
        }
        text += key + ": " + value.dump() + "\n";
    }
    // The objects come last, whatever their key's place in the order, so the short values stay
    // together at the top.
    text += "objects:\n";
    for (const auto& o : doc["objects"]) dump_lines(o, 1, text);
    return text;
}

// The name serves twice, as the end of the test's name and as the held file's name. It therefore
// has to be unique and made of letters, digits and underscores, which is all the test library
// accepts there.
struct GameRun {
    const char* name;
    std::vector<std::string> args;  // "{scratch}" and "{fixtures}" stand for those folders
};

// Runs that work and runs that must be refused stand side by side, since the status and the error
// text are held too. The bot's run names its seed so that it can be repeated. Some options sit
// just past a limit: 18446744073709551616 is 2 to the power 64, one more than an unsigned 64-bit
// number can hold.
const std::vector<GameRun> kRuns = {
    {"help", {"--help"}},
    {"bot_levels_0_to_9", {"--headless", "--bot", "0-9", "--seed", "1"}},
    {"dump_menu", {"--headless", "--scene", "MainMenu", "--seconds", "1", "--dump"}},
    {"dump_level_0", {"--headless", "--scene", "gameplay_new", "--seconds", "1", "--dump"}},
    {"dump_level_0_started",
     {"--headless", "--scene", "gameplay_new", "--script", "{fixtures}/golden_level_start.json", "--dump"}},
    {"check_scene_physics_bad_size", {"--check-scene", "{fixtures}/physics_bad_size.json"}},
    {"check_scene_syntax", {"--check-scene", "{fixtures}/broken/scene_syntax.json"}},
    {"check_scene_unknown_names", {"--check-scene", "{fixtures}/broken/scene_unknown_names.json"}},
    {"check_scene_integer_range", {"--check-scene", "{fixtures}/broken/scene_integer_range.json"}},
    {"check_scene_missing_reference", {"--check-scene", "{fixtures}/broken/scene_missing_reference.json"}},
    {"check_scene_duplicate_id", {"--check-scene", "{fixtures}/broken/scene_duplicate_id.json"}},
    {"check_scene_deep_children", {"--check-scene", "{fixtures}/fuzz/scene/deep_children.json"}},
    {"check_prefab_unknown_field", {"--check-prefab", "{fixtures}/broken/prefab_unknown_field.json"}},
    {"check_prefab_deep_children", {"--check-prefab", "{fixtures}/fuzz/prefab/deep_children.json"}},
    {"check_scene_unknown_name", {"--check-scene", "MainMenuu"}},
    {"check_ads_broken", {"--check-ads", "{fixtures}/ads_broken.json"}},
    {"check_ads_broken_field", {"--check-ads", "{fixtures}/ads_broken_field.json"}},
    {"script_unknown_step", {"--headless", "--script", "{fixtures}/broken/script_unknown_step.json"}},
    {"script_deep_steps", {"--headless", "--script", "{fixtures}/fuzz/script/deep_steps.json"}},
    {"prefs_bad_key", {"--headless", "--frames", "1", "--prefs", "{scratch}/bad_key.json"}},
    {"option_frames_negative", {"--headless", "--frames", "-1"}},
    {"option_seconds_nan", {"--headless", "--seconds", "nan"}},
    {"option_seed_too_big", {"--headless", "--seed", "18446744073709551616"}},
    {"option_window_small", {"--headless", "--frames", "1", "--window", "10x10"}},
    {"option_bot_levels", {"--bot", "0-x"}},
    {"option_unknown", {"--nope"}},
};

// The test library finds this by the argument's type and prints the run's name in its messages
// instead of the struct's raw bytes. It has to stay in the same namespace as GameRun.
void PrintTo(const GameRun& r, std::ostream* os) {
    *os << r.name;
}

class Golden : public testing::TestWithParam<GameRun> {};

TEST_P(Golden, TheGamePrintsWhatItPrintedBefore) {
    const GameRun& run = GetParam();
    // Each run gets a folder of its own, so no save or log can pass from one run to the next.
    TempDir dir;
    // A damaged save to load, copied since the game may move a damaged file aside.
    fs::copy_file(kFixtures / "fuzz" / "prefs" / "bad_key.json", dir.path() / "bad_key.json");
    std::vector<std::string> args;
    bool named_prefs = false;
    // Taken by value, because the marks are replaced in place and kRuns has to keep them for the
    // command line shown below.
    for (std::string a : run.args) {
        replace_all(a, "{scratch}", dir.path().string());
        replace_all(a, "{fixtures}", kFixtures.string());
        // A run that brings its own save, as prefs_bad_key does, must not be given a second
        // --prefs after it.
        named_prefs = named_prefs || a == "--prefs";
        args.push_back(a);
    }
    // Nothing of the user's own: a save and a log of this run's.
    if (!named_prefs) args.insert(args.end(), {"--prefs", (dir.path() / "prefs.json").string()});
    args.insert(args.end(), {"--log", (dir.path() / "game.log").string()});
    const auto r = testing_support::run_process(ROBOT_GAME_BINARY, args, dir.path(), 280);

    // Built from the run's own arguments with their marks still in place, and without the added
    // --prefs and --log, so this line is the same everywhere and shows only what matters to the
    // run.
    std::string shown = "robot-game";
    for (const auto& a : run.args) shown += " " + a;
    // Only stdout is reshaped; stderr is held as printed. The folders are replaced last, over the
    // whole text, because either stream may name a path.
    expect_golden(run.name, portable("$ " + shown + "\nstatus " + std::to_string(r.status) +
                                         "\n--- stdout\n" + readable(r.out) + "--- stderr\n" + r.err,
                                     dir.path()));
}

// The function at the end names each test after its run instead of numbering it, so a single one
// can be picked by a filter ending in /help, say, and a new entry in the list does not rename the
// others.
INSTANTIATE_TEST_SUITE_P(Runs, Golden, testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// The scenes come from the build list, in its order, and share one held file. Adding, removing or
// moving a scene there changes the text, so the held file has to be rewritten with it.
TEST(GoldenFiles, EveryShippedSceneChecks) {
    const auto build = nlohmann::json::parse(read_all(kSource / "assets" / "scenes" / "build.json"));
    std::string all;
    TempDir dir;
    for (const auto& scene : build["scenes"]) {
        const auto r = testing_support::run_process(
            ROBOT_GAME_BINARY,
            {"--check-scene", scene.get<std::string>(), "--log", (dir.path() / "log").string()}, dir.path());
        all += "$ robot-game --check-scene " + scene.get<std::string>() + "\nstatus " +
               std::to_string(r.status) + "\n" + r.out + r.err;
    }
    expect_golden("check_shipped_scenes", portable(all, dir.path()));
}

// Every kind of script step, once as it works and once for each way it fails: each script runs on its
// own, since the first failure ends a run.
struct ScriptCase {
    const char* scene;
    const char* steps;  // the "steps" list
};

const std::vector<ScriptCase> kScripts = {
    {"gameplay_new",
     R"([{"at": 0.1, "expect": {"object": "GameController", "exists": true, "scene": "gameplay_new"}},
         {"at": 0.2, "expect": {"object": "Level 0", "active": false}},
         {"at": 0.3, "click": "UICamera/MenuCanvas/PlayBtn"},
         {"frame": 30, "expect": {"object": "Level 0", "active": true}},
         {"at": 1.0, "call": {"object": "GameController", "component": "GamePlayManager",
                              "method": "humnaid_to_kelto_car"}},
         {"at": 1.2, "set": {"object": "GameController", "component": "GamePlayManager", "field": "time",
                             "value": 5}},
         {"at": 1.3, "place": {"object": "Sun", "position": [1, 2, 3], "rotation": [10, 20, 30]}},
         {"at": 1.4, "spawn": {"prefab": "HitSpark", "position": [0, 1, 0], "name": "Spark"}},
         {"at": 1.5, "expect": {"object": "Spark", "exists": true}},
         {"at": 1.6, "expect": {"object": "Nothing", "exists": false}},
         {"at": 1.7, "load": "MainMenu"},
         {"at": 1.9, "expect": {"scene": "MainMenu"}},
         {"at": 1.95, "expect_log": "i am to"},
         {"at": 2.0, "quit": true},
         {"at": 9.0, "expect": {"scene": "never reached"}}])"},
    {"gameplay_new", R"([{"at": 0.1, "click": "UICamera/MenuCanvas/PlayBtnn"}])"},
    {"gameplay_new", R"([{"at": 0.1, "click": "GameController"}])"},
    {"gameplay_new",
     R"([{"at": 0.1, "call": {"object": "GameControler", "component": "GamePlayManager", "method": "test"}}])"},
    {"gameplay_new",
     R"([{"at": 0.1, "call": {"object": "GameController", "component": "GamePlayManagr", "method": "test"}}])"},
    {"gameplay_new",
     R"([{"at": 0.1, "call": {"object": "GameController", "component": "GamePlayManager", "method": "tset"}}])"},
    {"gameplay_new",
     R"([{"at": 0.1, "call": {"object": "GameController", "component": "GamePlayManager", "method": "test",
                             "arg": 3000000000}}])"},
    {"gameplay_new",
     R"([{"at": 0.1, "set": {"object": "GameController", "component": "GamePlayManager", "field": "tme",
                            "value": 1}}])"},
    {"gameplay_new",
     R"([{"at": 0.1, "set": {"object": "GameController", "component": "GamePlayManager", "field": "time",
                            "value": "soon"}}])"},
    {"gameplay_new", R"([{"at": 0.1, "expect": {"object": "Level 0", "active": true}}])"},
    {"gameplay_new", R"([{"at": 0.1, "expect": {"object": "GameController", "exists": false}}])"},
    {"gameplay_new", R"([{"at": 0.1, "expect": {"object": "GameControler", "active": true}}])"},
    {"gameplay_new", R"([{"at": 0.1, "expect": {"scene": "MainMenu"}}])"},
    {"gameplay_new", R"([{"at": 0.1, "expect_log": "a line nobody wrote"}])"},
    {"gameplay_new", R"([{"at": 0.1, "place": {"object": "Sunn", "position": [0, 0, 0]}}])"},
    {"gameplay_new", R"([{"at": 0.1, "place": {"object": "Sun", "position": [0, 0]}}])"},
    {"gameplay_new", R"([{"at": 0.1, "spawn": {"prefab": "HitSpork", "position": [0, 0, 0]}}])"},
    {"gameplay_new", R"([{"at": 0.1, "load": "MainMenuu"}])"},
    {"gameplay_new", R"([{"at": 0.1, "screenshot": "shot.png"}])"},
    {"MainMenu", R"([{"at": 0.1, "bot": "play"}])"},
    {"gameplay_new",
     R"([{"at": 0.1, "call": {"object": "GameController", "component": "GamePlayManager"}}])"},
    {"gameplay_new", R"([{"at": 0.1, "dump": false}])"},
    {"gameplay_new", R"([{"at": -1, "quit": true}])"},
    {"gameplay_new", R"([{"frame": 1.5, "quit": true}])"},
    {"gameplay_new", R"([{"at": 1, "quit": true, "comment": "two kinds", "dump": true}])"},
    {"gameplay_new", R"([{"at": 1, "bot": "run"}])"},
    {"gameplay_new", R"([{"at": 1, "expect": {"active": true, "scene": "gameplay_new"}}])"},
    {"gameplay_new", R"([{"at": 1, "quit": true, "when": 3}])"},
};

TEST(GoldenFiles, ScriptStepsWorkAndFailAsBefore) {
    TempDir dir;
    std::string all;
    for (const auto& script : kScripts) {
        const auto file = dir.path() / "script.json";
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete on disk before the game is started. The same file is overwritten for each case.
        std::ofstream(file) << R"({"steps": )" << script.steps << "}";
        // The frame limit ends a script that has no quit step of its own.
        const auto r = testing_support::run_process(
            ROBOT_GAME_BINARY,
            {"--headless", "--scene", script.scene, "--script", file.string(), "--frames", "600", "--prefs",
             (dir.path() / "prefs.json").string(), "--log", (dir.path() / "game.log").string()},
            dir.path());
        // All the scripts share one folder, so the save is removed after each; otherwise what one
        // script changed would be there for the next, and the output would depend on the order of
        // the list.
        std::filesystem::remove(dir.path() / "prefs.json");
        // The steps are parsed and written out again on one line with sorted keys, so the layout
        // of the strings above can change without touching the held file.
        all += std::string("$ ") + script.scene + " " + nlohmann::json::parse(script.steps).dump() +
               "\nstatus " + std::to_string(r.status) + "\n" + r.out + r.err;
    }
    expect_golden("script_steps", portable(all, dir.path()));
}

// ---- the form switches ----

std::string rounded(float v) {
    // Two decimals hide small differences in floating point. A value such as -0.001 rounds to
    // minus zero, which would print as -0.00; it compares equal to zero, so the next line puts a
    // plain 0 in its place.
    const float r = std::round(v * 100.0f) / 100.0f;
    return fmt::format("{:.2f}", r == 0.0f ? 0.0f : r);
}

std::string vec(const engine::Vec3& v) {
    return "(" + rounded(v.x) + " " + rounded(v.y) + " " + rounded(v.z) + ")";
}

// Asks for the state in the hierarchy, so an object that is itself active but sits under an
// inactive parent is "off". An empty reference is "none", which keeps it apart from an object that
// is switched off.
std::string on(const engine::SceneObject* o) {
    return !o ? "none" : o->active_in_hierarchy() ? "on" : "off";
}

// What a form switch leaves: each form's objects, the cameras and the animation, and the flags that follow
// the form.
std::string forms(const GamePlayManager& gm) {
    // An empty slot is not skipped but written as "? none at", so a reference that gets lost shows
    // up as a difference. Positions are in the world, while the scale is the object's own.
    std::string out;
    for (const auto& [name, list] :
         {std::pair{"humanoid", &gm.shoot_player}, std::pair{"car", &gm.car_player},
          std::pair{"flyer", &gm.drown_player}}) {
        out += std::string("  ") + name + ":";
        for (const auto& o : *list)
            out += " " + (o ? o->name : "?") + " " + on(o.get()) + " at " +
                   (o ? vec(o->transform().position()) + " scale " + vec(o->transform().local_scale) : "");
        out += "\n";
    }
    // The shared objects and flags go on a line of their own, because a switch can leave the forms
    // right and still miss one of these.
    out += "  flyer camera " + on(gm.Zindle_Cam.get()) + ", controls " + on(gm.cons.get()) + ", animation " +
           on(gm.animation_parent.get());
    for (const auto& a : gm.animation_object) out += " " + on(a.get());
    out += std::string(", robot ") + (gm.isRobot ? "yes" : "no") + ", drone " + (gm.isDrone ? "yes" : "no") +
           ", at " + vec(gm.current_pos) + "\n";
    return out;
}

// This test runs the world in its own process instead of starting the game, because it reads
// GamePlayManager's fields between single steps.
TEST(GoldenFiles, FormSwitchesLeaveTheFormsAsBefore) {
    testing_support::WorldOptions options;
    options.assets_dir = kSource / "assets";
    testing_support::World world(options);
    ASSERT_EQ(world.load_scene("gameplay_new"), "");
    world.step(30);
    engine::SceneObject* play = world.find("UICamera/MenuCanvas/PlayBtn");
    ASSERT_NE(play, nullptr);
    // The level is started through the button's own handlers and not by calling the manager, so
    // the button's part in it is covered as well.
    for (const auto& c : play->components())
        if (auto* h = dynamic_cast<engine::PointerHandler*>(c.get())) h->on_pointer_click();
    world.step(60);
    GamePlayManager* gm = GamePlayManager::GM.get();
    ASSERT_NE(gm, nullptr);
    std::string all = "level started\n" + forms(*gm);
    // Every switch once, each from the form it starts from.
    for (const char* method :
         {"humnaid_to_kelto_car", "back_kelto_car_to_humaid", "humnaid_to_dron", "back_dron_to_kelto",
          "back_kelto_car_to_humaid", "humnaid_to_dron", "back_dron_to_humain", "humnaid_to_kelto_car"}) {
        // The switches form a chain, car, humanoid, flyer, car, humanoid, flyer, humanoid, car,
        // where each one begins in the form the last one ended in. Moving or removing one breaks
        // those that follow.
        engine::call_method(*gm, method, {});
        // Written twice for each switch: here before any step, to hold what the call does by
        // itself, and again after 150 steps, to hold what comes later through timers or animation.
        all += std::string(method) + ", at once\n" + forms(*gm);
        world.step(150);
        all += std::string(method) + ", 2.5 s later\n" + forms(*gm);
    }
    // The log comes at the end in the order it was written, so a warning that a switch adds or
    // drops is a difference even when the forms look the same.
    for (const auto& text : world.log().texts()) all += "log: " + text + "\n";
    expect_golden("form_switches", all);
}

// ---- the loaders, called directly ----

using Loader = std::function<std::string(const fs::path&, testing_support::World&)>;

// The break and the indent go before every entry but the first: "a" and "b" give "a", then "b" on
// a new line two spaces in. An empty list gives "".
std::string lines(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& l : list) out += (out.empty() ? "" : "\n  ") + l;
    return out;
}

// The loaders report success as an empty message; a word in its place makes it plain in the held
// file that the input was accepted.
std::string or_ok(const std::string& error) {
    return error.empty() ? "ok" : error;
}

// A loader that reads a file's text under its name and gives back the error's message, or "".
Loader message_of(std::function<std::string(const std::string&, const std::string&)> parse) {
    // The parser is captured by copy, because the parameter is gone by the time the loader is
    // called. The file's bare name is passed on, so messages that quote it carry no folder.
    return [parse](const fs::path& f, testing_support::World&) {
        return or_ok(parse(read_all(f), f.filename().string()));
    };
}

// A loader's name is more than a label: it is also the name of its folder under fuzz and the start
// of the file names under broken. Renaming one here means renaming those too.
const std::vector<std::pair<std::string, Loader>> kLoaders = {
    {"scene",
     [](const fs::path& f, testing_support::World& w) {
         // The scene goes into the world that all the inputs share, so scenes are loaded one after
         // another into the same engine.
         return or_ok(w.engine().load_scene_file(f, f.stem().string()).message());
     }},
    {"prefab",
     [](const fs::path& f, testing_support::World& w) {
         // Whether anything was built and what was said are held apart, so a prefab that is built
         // with a complaint reads differently from one that is refused.
         const auto built = w.engine().load_prefab_text(f.stem().string(), read_all(f));
         return (built ? std::string("built") : std::string("not built")) + ": " + or_ok(built.message());
     }},
    {"prefs",
     [](const fs::path& f, testing_support::World&) {
         // This parser keeps the good entries of a damaged save, so the number kept is held along
         // with each problem; losing one more good entry would then be seen even if the messages
         // stayed the same.
         std::vector<std::string> problems;
         const auto values = engine::Prefs::parse_keeping_good(read_all(f), problems);
         return (values ? std::to_string(values->size()) + " kept" : std::string("rejected")) + ": " +
                or_ok(values.message()) + (problems.empty() ? "" : "\n  " + lines(problems));
     }},
    {"ad_config",
     [](const fs::path& f, testing_support::World&) {
         // The reading has two stages with different messages: text that is not JSON ends here,
         // and only a sound document reaches the ad sequence's own checks.
         const auto doc = engine::parse_json_file(read_all(f), f.filename().string());
         if (!doc) return "not JSON: " + doc.message();
         const auto asset = Quillon::SO::AdSequence::FromJson(*doc, f.filename().string());
         return (asset ? std::string("read") : std::string("not read")) + ": " + or_ok(asset.message());
     }},
    {"ad_sim",
     [](const fs::path& f, testing_support::World&) {
         std::vector<std::string> problems;
         const auto settings = ad_sim::parse_settings(read_all(f), f.filename().string(), problems);
         // When the settings are refused as a whole, that message joins the list after the single
         // problems, so an empty list means that nothing at all was wrong.
         if (!settings) problems.push_back(settings.message());
         return problems.empty() ? std::string("ok") : lines(problems);
     }},
    {"script",
     [](const fs::path& f, testing_support::World&) {
         const auto doc = engine::parse_json(read_all(f));
         if (!doc) return "not JSON: " + doc.message();
         // The script is only parsed and never run, so this holds what is found before the first
         // step; failures while running are held by the script steps test.
         return or_ok(robot_game::Script().parse(*doc).message());
     }},
    {"material", message_of([](const std::string& text, const std::string& name) {
         return engine::Material::parse(text, name).message();
     })},
    {"animator", message_of([](const std::string& text, const std::string&) {
         return engine::AnimatorController::parse(text).message();
     })},
    {"mesh", message_of([](const std::string& text, const std::string& name) {
         return engine::Mesh::parse_obj(text, name).message();
     })},
    {"wav", message_of([](const std::string& bytes, const std::string& name) {
         // The text is copied byte by byte into the vector that the sound parser takes; nothing is
         // decoded on the way.
         return engine::AudioClip::from_wav(std::vector<uint8_t>(bytes.begin(), bytes.end()), name).message();
     })},
};

// Which loader reads a broken fixture outside the fuzz folders: by the start of its name.
const Loader* loader_for(const std::string& kind) {
    // The pointer goes into kLoaders itself, hence the loop by reference: a pointer to a copy
    // would be dangling once the function returned.
    for (const auto& [name, loader] : kLoaders)
        if (name == kind) return &loader;
    // An unknown kind gives null, which the test reports together with the file's name.
    return nullptr;
}

TEST(GoldenFiles, TheLoadersSayWhatTheySaidBeforeOfBrokenInput) {
    std::vector<std::pair<fs::path, std::string>> inputs;  // file, loader
    for (const auto& [name, loader] : kLoaders)
        if (fs::exists(kFixtures / "fuzz" / name))
            for (const auto& entry : fs::directory_iterator(kFixtures / "fuzz" / name))
                inputs.emplace_back(entry.path(), name);
    // The files under broken are not sorted into folders, so the loader is taken from the file's
    // name.
    for (const auto& entry : fs::directory_iterator(kFixtures / "broken")) {
        const std::string stem = entry.path().stem().string();
        // The kind is the part before the first underscore: scene_unknown_names gives "scene". A
        // name without an underscore is used whole.
        inputs.emplace_back(entry.path(), stem.substr(0, stem.find('_')));
    }
    for (const char* file : {"physics_bad_size.json"}) inputs.emplace_back(kFixtures / file, "scene");
    // Named by hand, since a kind cut at the first underscore could never be "ad_config": it would
    // come out as "ad".
    for (const char* file : {"ads_broken.json", "ads_broken_field.json"})
        inputs.emplace_back(kFixtures / file, "ad_config");
    // A directory is listed in no fixed order, so without sorting the held text could differ from
    // one machine to the next.
    std::sort(inputs.begin(), inputs.end());

    testing_support::WorldOptions options;
    options.assets_dir = kSource / "assets";
    testing_support::World world(options);
    std::string all;
    for (const auto& [file, kind] : inputs) {
        const Loader* loader = loader_for(kind);
        // A fixture whose name fits no loader stops the test here, so a misnamed file cannot be
        // left out unnoticed.
        ASSERT_NE(loader, nullptr) << file;
        all += fs::relative(file, kFixtures).string() + " (" + kind + "): " + (*loader)(file, world) + "\n";
    }
    // portable() needs a scratch folder to look for, but nothing was written to one here, so an
    // empty one stands in; the source folder is the replacement that matters.
    TempDir none;
    expect_golden("loader_messages", portable(all, none.path()));
}

}  // namespace
