/*
 * Checks how renderers share a material or hold their own instance, and how material files are
 * read. The fixture loads two renderers that name one material file; the first material() call on
 * a renderer gives it a private copy, and drawn_material() shows which of the two is in use. The
 * parsing tests need no world and work on text. Loaded assets stay cached between tests, so a test
 * that changes a shared material has to restore it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {

const char* kTwoRobots = R"({"objects": [
    {"name": "Left", "components": [{"type": "MeshRenderer",
        "fields": {"mesh": "primitive:cube", "material": "materials/red.json"}}]},
    {"name": "Right", "components": [{"type": "MeshRenderer",
        "fields": {"mesh": "primitive:cube", "material": "materials/red.json"}}]}]})";

// GoogleTest makes a new fixture for each test, so own instances never carry over. The two
// pointers are borrowed from world and valid only as long as its objects live.
struct TwoRobots : ::testing::Test {
    World world;
    MeshRenderer* left = nullptr;
    MeshRenderer* right = nullptr;
    void SetUp() override {
        // Needed only until the scene is loaded, so it can be local to SetUp.
        testing_support::TempDir dir;
        const auto file = dir.path() / "two_robots.json";
        std::ofstream(file) << kTwoRobots;
        // A fatal failure here keeps the test body from running, so the null pointers are not
        // used.
        ASSERT_EQ(world.engine().load_scene_file(file).message(), "");
        left = world.find("Left")->get_component<MeshRenderer>();
        right = world.find("Right")->get_component<MeshRenderer>();
    }
};

}  // namespace

TEST_F(TwoRobots, ShareTheMaterialTheyName) {
    ASSERT_TRUE(left->shared_material());
    EXPECT_EQ(left->shared_material(), right->shared_material());
    EXPECT_EQ(left->shared_material()->asset_path, "materials/red.json");
    EXPECT_EQ(left->drawn_material(), left->shared_material().get());
    // Reading the shared or drawn material must not create an instance; only material() does that.
    EXPECT_FALSE(left->has_own_material());
}

TEST_F(TwoRobots, AnOwnInstanceChangesOnlyItsRenderer) {
    const std::shared_ptr<Material> shared = left->shared_material();
    // A copy of the value, since the shared material is turned green further down and has to be
    // set back.
    const Color red = shared->color();
    const std::shared_ptr<Material> own = left->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->color(), red) << "the instance starts as a copy";
    EXPECT_EQ(left->material(), own) << "later calls return the same instance";

    own->set_color(Color::blue());
    own->set_color("_EmissionColor", Color{0.5f, 0.5f, 0, 1});
    own->set_vector("_Offset", Vec4{1, 2, 3, 4});
    EXPECT_EQ(left->drawn_material()->color(), Color::blue());
    EXPECT_EQ(shared->color(), red);
    // Writes to the instance must not leak into the shared one, whether the property is a named
    // colour or a vector.
    EXPECT_EQ(shared->get_color("_EmissionColor"), Color::black());
    EXPECT_FALSE(shared->has_vector("_Offset"));
    EXPECT_EQ(left->shared_material(), shared);
    EXPECT_EQ(right->drawn_material(), shared.get());
    EXPECT_EQ(right->drawn_material()->color(), red);

    // Changing the shared material reaches every renderer still using it, not the instance.
    shared->set_color(Color::green());
    EXPECT_EQ(right->drawn_material()->color(), Color::green());
    EXPECT_EQ(left->drawn_material()->color(), Color::blue());
    shared->set_color(red);  // the asset is cached for other tests

    // Passing the material it already shares still drops the instance. Left then draws red again,
    // which relies on the colour having been restored just above.
    left->set_shared_material(shared);
    EXPECT_FALSE(left->has_own_material());
    EXPECT_EQ(left->drawn_material()->color(), red);
}

// Left's blue lives only in its own instance, so the copy has to take that over and not just the
// shared material. Turning the copy yellow then shows that the two do not point at one instance.
TEST_F(TwoRobots, ACopyDrawsWhatTheOriginalDrewAndKeepsItsOwnChanges) {
    left->material()->set_color(Color::blue());
    SceneObject* copy = world.engine().instantiate(*world.find("Left"));
    auto* r = copy->get_component<MeshRenderer>();
    EXPECT_EQ(r->drawn_material()->color(), Color::blue());
    r->material()->set_color(Color::yellow());
    EXPECT_EQ(left->drawn_material()->color(), Color::blue());
    EXPECT_EQ(r->drawn_material()->color(), Color::yellow());
    EXPECT_EQ(r->mesh, left->mesh);
}

TEST(Materials, WithoutASharedOneTheInstanceIsTheDefault) {
    World world;
    auto& r = world.add<MeshRenderer>("Bare");
    // Asked before material(), whose first call creates the instance.
    EXPECT_EQ(r.drawn_material(), nullptr);
    EXPECT_EQ(r.material()->color(), Color::white());
    EXPECT_EQ(r.material()->get_color("_EmissionColor"), Color::black());
    EXPECT_EQ(r.material()->get_float("_Glossiness"), 0.0f);
}

TEST(Materials, ReadPropertiesFromTheirFile) {
    const auto loaded = Material::parse(R"({"shader": "Unlit/Color", "color": "#FF8000",
        "colors": {"_EmissionColor": [0, 0, 1]}, "vectors": {"_Wind": [1, 2]}, "floats": {"_Glossiness": 0.25}})",
                                        "glow.json");
    ASSERT_TRUE(loaded) << loaded.message();
    const auto& m = *loaded;
    EXPECT_EQ(m->shader, "Unlit/Color");
    // The hex pair 80 is 128, so green is 128 / 255, about 0.502.
    EXPECT_NEAR(m->color().g, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(m->get_color("_EmissionColor"), Color::blue());
    // A short list is filled up with zeros: [1, 2] becomes (1, 2, 0, 0).
    EXPECT_EQ(m->get_vector("_Wind"), Vec4(1, 2, 0, 0));
    EXPECT_EQ(m->get_float("_Glossiness"), 0.25f);
}

TEST(Materials, BrokenFilesSayWhereAndWhat) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each message is a fragment looked for anywhere in the error. Nested properties are named by
    // their dotted path, and an unknown key is refused, so a misspelt one cannot go unnoticed.
    const Case cases[] = {
        {"{\"colors\": ", "bad.json: not valid JSON"},
        {"[1, 2]", "bad.json: a material is an object"},
        {R"({"colors": {"_Color": "red"}})", "field 'colors._Color': expected a colour"},
        {R"({"colors": {"_Color": [1, 0]}})", "field 'colors._Color'"},
        {R"({"vectors": {"_Wind": [1, 2, 3, 4, 5]}})",
         "field 'vectors._Wind': expected a list of 1 to 4 numbers"},
        {R"({"floats": {"_Glossiness": "shiny"}})", "field 'floats._Glossiness': expected a number"},
        {R"({"colour": [1, 0, 0]})", "field 'colour': unknown key"},
        {R"({"shader": 3})", "field 'shader': expected a string"},
    };
    for (const Case& c : cases) {
        const std::string error = Material::parse(c.text, "bad.json").message();
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\ngot: " << error;
    }
    // Goes through load_asset because parse gets its text handed to it and cannot meet a missing
    // file.
    const std::string error = load_asset<Material>("materials/no_such_material.json").message();
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}
