// Scenes and prefabs from data: what loads, and what a broken file says.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/engine.h"
#include "engine/register_types.h"
#include "support/world.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::World;

namespace {

// Gun::awake adds to this across all worlds, so it means something only after a reset. The refusal
// test sets it to zero before each load and expects zero after, which shows that no Gun of a
// refused scene was started.
int g_awakes = 0;

enum class Mode { idle, chase };

}  // namespace

// Scene files give the mode by these strings: "chase" becomes Mode::chase, and a string outside
// the list, such as "sleep", makes the load fail with that string in the message.
ENGINE_ENUM(Mode, "LoaderMode", {{"idle", Mode::idle}, {"chase", Mode::chase}});

namespace {

// A record that Gun holds by value in a list. A key left out of the file keeps the member's
// initial state, so {"kits": 1} gives one kit and an empty portal.
struct Quota {
    int kits = 0;
    Ref<SceneObject> portal;
};

}  // namespace

// These names are the JSON keys and also the last part of an error's field path: a misspelt key in
// the second element is reported as quotas[1].kitz.
ENGINE_RECORD(Quota, "LoaderQuota") {
    t.field("kits", &Quota::kits);
    t.field("portal", &Quota::portal);
}

namespace {

// Has a field of each kind the tests load: number, enum, object reference, component reference,
// list of references, list of records and vector. Tests that check a loaded value write one that
// differs from the initial value here, otherwise a field that was never read would pass.
class Gun : public Behaviour {
  public:
    float damage = 1;
    Mode mode = Mode::idle;
    Ref<SceneObject> muzzle;
    // Refers to a component, though the file names only an object. The loader has to find the
    // object first and then a Gun on it, so a path to an existing object without one is still an
    // error.
    Ref<Gun> buddy;
    // The elements are transforms, again named in the file by their objects: "Root/Muzzle" ends up
    // as the Transform of Muzzle.
    std::vector<Ref<Transform>> points;
    std::vector<Quota> quotas;
    Vec3 offset{0, 0, 0};
    void awake() override { g_awakes++; }
};

}  // namespace

ENGINE_COMPONENT(Gun, "LoaderGun") {
    t.field("damage", &Gun::damage);
    t.field("mode", &Gun::mode);
    t.field("muzzle", &Gun::muzzle);
    t.field("buddy", &Gun::buddy);
    t.field("points", &Gun::points);
    t.field("quotas", &Gun::quotas);
    t.field("offset", &Gun::offset);
}

namespace {

class Sight : public Behaviour {
  public:
    // The only required reference among these test types. Left null it does not stop the load, but
    // it is reported in the log.
    Ref<SceneObject> target;
};

}  // namespace

ENGINE_COMPONENT(Sight, "LoaderSight") {
    // The doc text is more than a note: it is printed in brackets at the end of the "not set"
    // message, and a test below compares that message word for word.
    t.field("target", &Sight::target).required().doc("what it looks at");
}

namespace {

// The types this file describes, registered by each test that uses them.
void register_test_types() {
    // Tests may run in any order or alone, so each one that needs these types calls this itself.
    // Repeated calls are fine: RegisteringAgainChangesNothing checks that the list of type names
    // stays the same.
    engine::register_type<Mode>();
    engine::register_type<Quota>();
    engine::register_type<Gun>();
    engine::register_type<Sight>();
}

}  // namespace

namespace {

// Returns the full path as text, because the tests look for exactly that text in error messages.
// The folder must exist already, since an output stream creates the file but no directories.
std::string write(const TempDir& dir, const std::string& name, const std::string& text) {
    const auto p = dir.path() / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a loader opens the file.
    std::ofstream(p) << text;
    return p.string();
}

// Puts the given JSON object in as the Gun's fields, unchanged, so a case can hold any broken
// value. The Gun is always at Root/Gun, and its sibling Muzzle has no components, which is what
// lets a case point a Gun reference at an object that exists but cannot satisfy it.
std::string scene_with_gun_fields(const std::string& fields) {
    return R"({"objects": [{"name": "Root", "children": [{"name": "Gun", "components": [
        {"type": "LoaderGun", "fields": )" +
           fields + R"(}]}, {"name": "Muzzle"}]}]})";
}

}  // namespace

TEST(SceneLoader, ReadsObjectsComponentsReferencesRecordsAndEnums) {
    register_test_types();
    World world;
    TempDir dir;
    // References come in two forms, a path from the root ("Root/Muzzle") and an id after a hash
    // ("#other"). Both of these point at objects that appear later in the file, so they can be
    // resolved only once those objects are known.
    const std::string file = write(dir, "ok.json", R"({"objects": [
        {"name": "Root", "tag": "Player", "id": "root",
         "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
         "children": [
            {"name": "Gun", "components": [{"type": "LoaderGun", "fields": {
                "damage": 2.5, "mode": "chase", "muzzle": "Root/Muzzle", "buddy": "#other",
                "points": ["Root", "Root/Muzzle"], "offset": [0, 1, 0],
                "quotas": [{"kits": 3, "portal": "#root"}, {"kits": 1}]}}]},
            {"name": "Muzzle", "active": false}
         ]},
        {"name": "Other", "id": "other", "components": [{"type": "LoaderGun", "enabled": false}]}
    ]})");
    // The message is empty on success. Comparing it with the empty string, instead of testing for
    // success, makes a failing run print the loader's own reason.
    ASSERT_EQ(world.engine().load_scene_file(file).message(), "");
    SceneObject* gun_obj = world.find("Root/Gun");
    ASSERT_NE(gun_obj, nullptr);
    auto* gun = gun_obj->get_component<Gun>();
    EXPECT_FLOAT_EQ(gun->damage, 2.5f);
    EXPECT_EQ(gun->mode, Mode::chase);
    // ASSERT, not EXPECT: the next lines go through the reference, and an empty one has to end the
    // test here.
    ASSERT_TRUE(gun->muzzle);
    EXPECT_EQ(gun->muzzle->name, "Muzzle");
    // An inactive object can still be the target of a reference, and so can a disabled component,
    // as the buddy below shows.
    EXPECT_FALSE(gun->muzzle->active_self());
    ASSERT_TRUE(gun->buddy);
    EXPECT_EQ(gun->buddy->object().name, "Other");
    EXPECT_FALSE(gun->buddy->enabled());
    ASSERT_EQ(gun->points.size(), 2u);
    EXPECT_EQ(gun->points[1]->object().name, "Muzzle");
    ASSERT_EQ(gun->quotas.size(), 2u);
    EXPECT_EQ(gun->quotas[0].kits, 3);
    EXPECT_EQ(gun->quotas[0].portal->name, "Root");
    EXPECT_FALSE(gun->quotas[1].portal);
    SceneObject* root = world.find("Root");
    EXPECT_EQ(root->tag(), "Player");
    // The rotation is held as a quaternion, so the 90 degrees of the file come back through
    // trigonometry and are compared with a tolerance.
    EXPECT_NEAR(root->transform().euler_angles().y, 90, 1e-3);
    // Children take the parent's pose: a child at the origin stands at the parent's position.
    EXPECT_EQ(gun_obj->transform().position(), (Vec3{1, 2, 3}));
}

TEST(SceneLoader, NamesARequiredReferenceLeftEmptyAndStillLoads) {
    register_test_types();
    World world;
    TempDir dir;
    const std::string file = write(dir, "sights.json", R"({"objects": [
        {"name": "Seen"},
        {"name": "Watcher", "components": [{"type": "LoaderSight", "fields": {"target": "Seen"}}]},
        {"name": "Blind", "children": [{"name": "Eye", "components": [
            {"type": "LoaderSight", "fields": {"target": null}}]}]}
    ]})");
    // A null in a required field is a matter for the log and not a load error, so the message has
    // to be empty here.
    ASSERT_EQ(world.engine().load_scene_file(file).message(), "");
    EXPECT_TRUE(
        world.log().contains(file +
                             ": object 'Blind/Eye', component 'LoaderSight', field 'target': not set: it "
                             "wants an object (what it looks at)"));
    // Both Watcher and Eye carry a LoaderSight, so a count of two would mean that a reference
    // which was set is reported as well.
    EXPECT_EQ(world.log().count("not set"), 1u) << "the one that names its target is not reported";
    ASSERT_NE(world.find("Blind/Eye"), nullptr);
}

TEST(SceneLoader, PrefabInstancesTakeOverrides) {
    register_test_types();
    World world;
    TempDir dir;
    // The barrel's muzzle names the prefab's root by its own name, Turret. No object of that name
    // exists once the instances are called Left and Right, so the reference works only if it is
    // tied to the instance and not looked up by name in the scene.
    ASSERT_TRUE(world.engine()
                    .load_prefab_text("Turret", R"({"name": "Turret", "children": [
        {"name": "Barrel", "components": [{"type": "LoaderGun", "fields": {"damage": 5, "muzzle": "Turret"}}]}]})")
                    .value());
    // An override names its object by the path below the instance's root, "Barrel" and not
    // "Left/Barrel". Two overrides may name the same object, here one for component fields and one
    // for the transform.
    const std::string file = write(dir, "inst.json", R"({"objects": [
        {"prefab": "Turret", "name": "Left", "transform": {"position": [-5, 0, 0]},
         "overrides": [{"object": "Barrel", "component": "LoaderGun", "fields": {"damage": 9}},
                       {"object": "Barrel", "transform": {"position": [0, 2, 1], "scale": [1, 1, 3]}}]},
        {"prefab": "Turret", "name": "Right"}
    ]})");
    ASSERT_EQ(world.engine().load_scene_file(file).message(), "");
    auto* left = world.find("Left/Barrel")->get_component<Gun>();
    auto* right = world.find("Right/Barrel")->get_component<Gun>();
    EXPECT_EQ(left->damage, 9);
    // Right is created after Left from the same prefab, so 5 here shows that Left's override of 9
    // changed its own copy and not the prefab.
    EXPECT_EQ(right->damage, 5);
    EXPECT_EQ(left->muzzle.get(), world.find("Left")) << "references inside the prefab follow the instance";
    EXPECT_EQ(world.find("Left")->transform().position().x, -5);
    // A child of one instance moved and stretched; the other instance keeps the prefab's.
    EXPECT_EQ(world.find("Left/Barrel")->transform().local_position, (Vec3{0, 2, 1}));
    EXPECT_EQ(world.find("Left/Barrel")->transform().local_scale, (Vec3{1, 1, 3}));
    EXPECT_EQ(world.find("Right/Barrel")->transform().local_position, (Vec3{0, 0, 0}));
}

// Each of the message parts must occur somewhere in the error, in any order. The label is used
// only in the output of a failing check.
struct BrokenCase {
    const char* label;
    std::string fields;
    std::vector<std::string> message_parts;
};

TEST(SceneLoader, RefusesBrokenDataNamingFileObjectAndField) {
    register_test_types();
    // The integer cases sit one step outside a 32-bit int, whose range is -2147483648 to
    // 2147483647. The value with ".0" is a floating-point number in JSON, so the range has to hold
    // for a whole number written that way too, and not be lost in a conversion.
    const std::vector<BrokenCase> cases = {
        {"unknown field",
         R"({"damage": 1, "nosuch": 2})",
         {"Root/Gun", "LoaderGun", "nosuch", "unknown field"}},
        {"wrong type", R"({"damage": "ten"})", {"Root/Gun", "damage", "expected a number"}},
        {"wrong enum", R"({"mode": "sleep"})", {"Root/Gun", "mode", "sleep"}},
        {"dangling reference", R"({"muzzle": "Root/Nope"})", {"Root/Gun", "muzzle", "Root/Nope"}},
        {"dangling id", R"({"buddy": "#ghost"})", {"Root/Gun", "buddy", "#ghost"}},
        {"reference to a missing component",
         R"({"buddy": "Root/Muzzle"})",
         {"Root/Gun", "buddy", "no component"}},
        {"bad list element", R"({"points": ["Root", 3]})", {"Root/Gun", "points[1]"}},
        {"bad record field", R"({"quotas": [{"kits": 1}, {"kitz": 2}]})", {"Root/Gun", "quotas[1].kitz"}},
        {"bad vector", R"({"offset": [1, 2]})", {"Root/Gun", "offset"}},
        {"integer below its type",
         R"({"quotas": [{"kits": -2147483649}]})",
         {"Root/Gun", "quotas[0].kits", "-2147483649 is out of range"}},
        {"whole number below its type",
         R"({"quotas": [{"kits": -2147483649.0}]})",
         {"Root/Gun", "quotas[0].kits", "is out of range"}},
        {"integer above its type",
         R"({"quotas": [{"kits": 2147483648}]})",
         {"Root/Gun", "quotas[0].kits", "2147483648 is out of range"}},
    };
    for (const auto& c : cases) {
        // A new world for each case, so that the check for no root objects below speaks of this
        // load alone.
        World world;
        TempDir dir;
        const std::string file = write(dir, "broken.json", scene_with_gun_fields(c.fields));
        // Must come right before the load: earlier tests and cases share the counter.
        g_awakes = 0;
        const std::string error = world.engine().load_scene_file(file).message();
        EXPECT_NE(error.find(file), std::string::npos) << c.label << ": " << error;
        for (const auto& part : c.message_parts)
            EXPECT_NE(error.find(part), std::string::npos) << c.label << ": " << error;
        EXPECT_EQ(g_awakes, 0) << c.label << ": nothing of a failed load runs";
        EXPECT_TRUE(world.engine().roots().empty()) << c.label;
    }
}

// Beside its text, an error carries where it is, for tools that point at the place.
TEST(SceneLoader, AnErrorCarriesItsFileObjectFieldLineAndColumn) {
    register_test_types();
    World world;
    TempDir dir;
    // Object and field are empty when the error comes before any object is known. Line and column
    // are 0 when the JSON itself is well formed and only its content is wrong.
    struct Case {
        const char* text;
        const char* object;
        const char* field;
        int line, column;
    };
    const Case cases[] = {
        {R"({"objects": [{"name": "Root", "children": [{"name": "Gun", "components": [
            {"type": "LoaderGun", "fields": {"quotas": [{"kits": 1}, {"kitz": 2}]}}]}]}]})",
         "Root/Gun", "component 'LoaderGun', field 'quotas[1].kitz'", 0, 0},
        {R"({"objects": [{"name": "Root", "components": [{"type": "NoSuchType"}]}]})", "Root",
         "component 'NoSuchType'", 0, 0},
        {"{\"objects\": [\n  {\"name\": \"Root\",, }\n]}", "", "", 2, 19},
    };
    for (const Case& c : cases) {
        const std::string file = write(dir, "bad.json", c.text);
        // The whole result is kept, not just its message, because the place is read from the error
        // object. The ASSERT below comes first since there is an error to read only when the load
        // failed.
        const Result<> loaded = world.engine().load_scene_file(file);
        ASSERT_FALSE(loaded) << c.text;
        const ErrorContext& where = loaded.error().where();
        EXPECT_EQ(where.file, file) << loaded.message();
        EXPECT_EQ(where.object, c.object) << loaded.message();
        EXPECT_EQ(where.field, c.field) << loaded.message();
        EXPECT_EQ(where.line, c.line) << loaded.message();
        EXPECT_EQ(where.column, c.column) << loaded.message();
    }
}

TEST(SceneLoader, RefusesUnknownTypesKeysAndBadJsonAndKeepsTheRunningScene) {
    register_test_types();
    World world;
    TempDir dir;
    // One world serves all the cases, and this object comes from no file. It has to outlast every
    // refused load, which the last line of the test checks.
    world.create("Survivor");
    // The cases range from text that is not JSON to well-formed files with wrong content. The
    // format must be a number: "1" in quotes is refused even though 1 is a version that loads.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {R"({"objects": [{"name": "Root", "children": [{"name": "Gun", "components": [{"type": "NoSuchType"}]}]}]})",
         {"Root/Gun", "NoSuchType"}},
        {R"({"objects": [{"name": "Root", "colour": "red"}]})", {"Root", "colour"}},
        {R"({"objects": [{"name": "Root", "transform": {"position": "up"}}]})", {"Root", "position"}},
        {R"({"objects": [{"prefab": "NoSuchPrefab"}]})", {"NoSuchPrefab"}},
        {R"({"objects": [)", {"not valid JSON"}},
        {R"({"things": []})", {"things"}},
        // A type of the game layer, which the engine's tests do not link.
        {R"({"objects": [{"name": "Root", "components": [{"type": "GamePlayManager"}]}]})",
         {"Root", "GamePlayManager", "game layer", "does not register"}},
        {R"({"format": 2, "objects": []})", {"format 2", "format 1"}},
        {R"({"format": "1", "objects": []})", {"\"format\""}},
        // Two objects of one id: a reference to it could only guess which.
        {R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}, {"name": "C", "components": [
            {"type": "LoaderGun", "fields": {"muzzle": "#x"}}]}]})",
         {"object 'B'", "the id 'x' is used twice"}},
    };
    for (const auto& [text, parts] : cases) {
        const std::string file = write(dir, "bad.json", text);
        const std::string error = world.engine().load_scene_file(file).message();
        // An empty message would mean that the file loaded, so this is the check that it was
        // refused at all.
        ASSERT_FALSE(error.empty()) << text;
        EXPECT_NE(error.find(file), std::string::npos) << error;
        for (const auto& p : parts) EXPECT_NE(error.find(p), std::string::npos) << error;
    }
    EXPECT_NE(world.find("Survivor"), nullptr);
}

TEST(SceneLoader, ScenesAndPrefabsOfFormatOneOrNoneLoadAndNewerOnesAreRefused) {
    register_test_types();
    World world;
    TempDir dir;
    EXPECT_EQ(world.engine()
                  .load_scene_file(write(dir, "one.json", R"({"format": 1, "objects": [{"name": "A"}]})"))
                  .message(),
              "");
    EXPECT_NE(world.find("A"), nullptr);
    EXPECT_TRUE(world.engine().load_prefab_text("Plain", R"({"name": "Plain"})").value());
    EXPECT_TRUE(world.engine().load_prefab_text("One", R"({"format": 1, "name": "One"})").value());
    // The message has to give both the format found, 3, and the one supported, 1. The prefab came
    // as text and not from disk, yet the error names it like a file, by its name with .json added.
    const auto newer = world.engine().load_prefab_text("Newer", R"({"format": 3, "name": "Newer"})");
    EXPECT_FALSE(newer);
    const std::string error = newer.message();
    EXPECT_NE(error.find("Newer.json"), std::string::npos) << error;
    EXPECT_NE(error.find("format 3"), std::string::npos) << error;
    EXPECT_NE(error.find("format 1"), std::string::npos) << error;
}

TEST(SceneLoader, RegisteringAgainChangesNothing) {
    register_test_types();
    const std::vector<std::string> before = TypeRegistry::instance().type_names();
    // The address is kept, not a copy: after registering again the same pointer must come back, so
    // that pointers already handed out still refer to the current description.
    const TypeInfo* rigidbody = TypeRegistry::instance().find("Rigidbody");
    ASSERT_NE(rigidbody, nullptr);
    engine::register_types();
    register_test_types();
    EXPECT_EQ(TypeRegistry::instance().type_names(), before);
    EXPECT_EQ(TypeRegistry::instance().find("Rigidbody"), rigidbody)
        << "the description is kept, not replaced";
    EXPECT_TRUE(TypeRegistry::instance().layer_registered("engine"));
    EXPECT_FALSE(TypeRegistry::instance().layer_registered("game"));
}

TEST(SceneLoader, LoadsByNameAndIndexAtTheEndOfTheFrame) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "scenes");
    // The position in this list is the scene's build index: First is 0 and Second is 1. An index
    // past the end, such as 7, is refused.
    write(dir, "scenes/build.json", R"({"scenes": ["First", "Second"]})");
    write(dir, "scenes/First.json", R"({"objects": [{"name": "One"}]})");
    write(dir, "scenes/Second.json", R"({"objects": [{"name": "Two"}]})");
    testing_support::WorldOptions options;
    options.assets_dir = dir.path();
    World world(options);
    // The world's own load_scene is a test helper that returns the error text and has the scene in
    // place on return. The engine's load_scene used below only accepts or refuses the request, and
    // the change comes with a later step.
    ASSERT_EQ(world.load_scene("First"), "");
    EXPECT_EQ(world.engine().active_scene().build_index, 0);
    EXPECT_TRUE(world.engine().load_scene("Second"));
    EXPECT_NE(world.find("One"), nullptr) << "the load waits for the end of the frame";
    world.step();
    EXPECT_EQ(world.find("One"), nullptr);
    EXPECT_NE(world.find("Two"), nullptr);
    EXPECT_EQ(world.engine().active_scene().name, "Second");
    EXPECT_TRUE(world.engine().load_scene(0));
    world.step();
    EXPECT_NE(world.find("One"), nullptr);
    // An unknown name or index is refused at the call itself, without waiting for a step.
    EXPECT_FALSE(world.engine().load_scene("Third"));
    EXPECT_FALSE(world.engine().load_scene(7));
    EXPECT_TRUE(world.log().contains("Third"));
}

// Staged, as the browser loads: the old scene runs on while the new one is read and built over the
// next frames, and the new one comes up whole, objects and references, as a direct load makes it; a
// broken file is the same logged reason and the old scene stays.
TEST(SceneLoader, AStagedLoadBuildsOverFramesAndEndsAsADirectLoad) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "scenes");
    write(dir, "scenes/build.json", R"({"scenes": ["First", "Second", "Broken"]})");
    write(dir, "scenes/First.json", R"({"objects": [{"name": "One"}]})");
    // Builds 300 roots with a child each, 600 objects in all, as the work for the staged build.
    // The comma goes before every element but the first, because JSON allows none at the end.
    std::string second = R"({"objects": [)";
    for (int i = 0; i < 300; ++i)
        second += (i ? "," : "") + std::string(R"({"name": "Two)") + std::to_string(i) +
                  R"(", "children": [{"name": "Kid"}]})";
    write(dir, "scenes/Second.json", second + "]}");
    write(dir, "scenes/Broken.json", R"({"objects": [{"name": "Half", "components": [{"type": "Nope"}]}]})");
    testing_support::WorldOptions options;
    options.assets_dir = dir.path();
    // The reference result: the same file loaded the direct way in a world of its own, compared
    // with the staged one at the end.
    World direct(options);
    ASSERT_EQ(direct.load_scene("Second"), "");

    World world(options);
    ASSERT_EQ(world.load_scene("First"), "");
    // Switched on only after First is in place, so that just the loads under test are staged.
    world.engine().set_staged_loads(true);
    EXPECT_TRUE(world.engine().load_scene("Second"));
    world.step();
    EXPECT_NE(world.find("One"), nullptr) << "read and parsed only";
    int frames = 1;
    // The old scene's object disappears when the new scene replaces it, which ends the loop. The
    // limit of 1000 turns a load that never finishes into a failed check of the scene's name
    // instead of a hang.
    while (world.find("One") && frames < 1000) {
        world.step();
        ++frames;
    }
    EXPECT_GE(frames, 3) << "parse, build, replace: at least a frame each";
    EXPECT_EQ(world.engine().active_scene().name, "Second");
    EXPECT_EQ(world.engine().dump_state(false)["objects"], direct.engine().dump_state(false)["objects"]);

    // The request is accepted because the name is in the build list. The unknown component type
    // comes to light only in the steps that follow, so the failure shows in the log and not in the
    // return value.
    EXPECT_TRUE(world.engine().load_scene("Broken"));
    world.step(5);
    EXPECT_EQ(world.engine().active_scene().name, "Second");
    EXPECT_NE(world.find("Two7/Kid"), nullptr);
    EXPECT_TRUE(world.log().contains("scene 'Broken' was not loaded: "));
}
