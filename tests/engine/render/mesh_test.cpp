/*
 * Checks the built-in shapes, the OBJ reader and the recalculation of normals. Shapes are made by
 * type, by a name with parameters, or through load_asset, which also has to hand out one shared
 * mesh per path. expect_consistent holds the check of winding against normals, and the shape tests
 * add bounds, outward facing and closedness. The failure tests look for a fragment of the error,
 * which should lead to the object, field or line at fault.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "support/assets.h"
#include "support/world.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::World;
using testing_support::WorldOptions;

namespace {

// Every triangle's face turns the way its corners' normals point: a flipped triangle or normal shows
// up as a negative dot product.
void expect_consistent(const Mesh& m, const std::string& what) {
    // Comes first because the loops below index positions and normals without a check, and
    // validate() reports an index past the end. A failed ASSERT leaves only this helper; the
    // calling test goes on.
    ASSERT_EQ(m.validate(), "") << what;
    for (const Vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f) << what;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        // The cross product of two edges points to the side the winding faces, and its length is
        // twice the triangle's area.
        const Vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        // A triangle without area has no facing, so it is reported as such here and not as a
        // flipped one below.
        ASSERT_GT(glm::length(face), 1e-8f) << what << ": degenerate triangle " << i / 3;
        // Smooth shapes have a different normal at each corner, so the face is compared with their
        // sum, which points the way of their average.
        EXPECT_GT(glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]), 0)
            << what << ": triangle " << i / 3;
    }
}

}  // namespace

TEST(Primitives, HaveSaneShapeAndNormals) {
    struct Case {
        const char* name;
        size_t min_vertices, max_vertices;
        Vec3 min, max;
        bool closed;  // convex and closed: normals point away from the centre
    };
    // The cube has 24 vertices and not 8: each of its 6 faces needs 4 corners of its own, because
    // the normals differ where faces meet. Rounded shapes get a range, which leaves their
    // subdivision free.
    const Case cases[] = {
        {"cube", 24, 24, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"sphere", 200, 1000, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"capsule", 200, 1000, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        {"cylinder", 50, 500, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        {"plane", 121, 121, {-5, 0, -5}, {5, 0, 5}, false},
        {"quad", 4, 4, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
    };
    for (const Case& c : cases) {
        const auto type = Mesh::primitive_type(c.name);
        ASSERT_TRUE(type) << c.name;
        const auto m = Mesh::primitive(*type);
        EXPECT_GE(m->vertex_count(), c.min_vertices) << c.name;
        EXPECT_LE(m->vertex_count(), c.max_vertices) << c.name;
        EXPECT_GE(m->triangle_count(), 2u) << c.name;
        const Bounds b = m->bounds();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(b.min[i], c.min[i], 1e-4f) << c.name << " axis " << i;
            EXPECT_NEAR(b.max[i], c.max[i], 1e-4f) << c.name << " axis " << i;
        }
        for (const Vec2& uv : m->uvs) {
            EXPECT_GE(uv.x, -1e-5f) << c.name;
            EXPECT_LE(uv.y, 1 + 1e-5f) << c.name;
        }
        expect_consistent(*m, c.name);
        // The plane and the quad pass through the origin, so normal and position are at right
        // angles and their dot product is 0, which would fail the test below. For the closed
        // shapes, centred on the origin, a vertex's position is also its direction outward.
        if (!c.closed) continue;
        for (size_t i = 0; i < m->positions.size(); ++i)
            EXPECT_GT(glm::dot(m->normals[i], m->positions[i]), 0) << c.name << " vertex " << i;
    }
    EXPECT_EQ(Mesh::primitive(PrimitiveType::plane)->normals[0], Vec3(0, 1, 0));
    // An unknown name gives an empty result, not some default shape.
    EXPECT_FALSE(Mesh::primitive_type("teapot"));
}

// The model shapes, with and without their parameters: each fills its box, faces outward and closes.
TEST(Primitives, ModelShapesFillTheirBoxesAndFaceOutward) {
    struct Case {
        const char* asset_name;
        Vec3 min, max;
        bool flat;  // facets: every triangle's corners share its own normal
    };
    const Case cases[] = {
        {"bevel_box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"bevel_box(0.3)", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, false},
        {"cone(0.5, 6)", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"cone(0,4)", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"cylinder(6)", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        {"sphere(8)", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"torus", {-0.5f, -0.1f, -0.5f}, {0.5f, 0.1f, 0.5f}, false},
        {"torus(0.2, 8)", {-0.5f, -0.2f, -0.5f}, {0.5f, 0.2f, 0.5f}, true},
        {"wedge", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"wedge(0.4)", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"hemisphere", {-0.5f, 0, -0.5f}, {0.5f, 0.5f, 0.5f}, false},
        {"hemisphere(8)", {-0.5f, 0, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    };
    for (const Case& c : cases) {
        const auto loaded = Mesh::parse_primitive(c.asset_name);
        ASSERT_TRUE(loaded) << c.asset_name << ": " << loaded.message();
        const auto& m = *loaded;
        // The path is rebuilt from the mesh's name, so the name has to keep the parameters that
        // tell one variant from another.
        EXPECT_EQ(m->asset_path, std::string("primitive:") + m->name) << c.asset_name;
        expect_consistent(*m, c.asset_name);
        const Bounds b = m->bounds();
        for (int i = 0; i < 3; ++i) {
            // Faceted rounds touch their box at the corners of their facets only.
            const float slack = c.flat ? 0.08f : 1e-3f;
            EXPECT_NEAR(b.min[i], c.min[i], slack) << c.asset_name << " axis " << i;
            EXPECT_NEAR(b.max[i], c.max[i], slack) << c.asset_name << " axis " << i;
            // The slack lets a faceted shape fall short of its box but not stick out of it. With a
            // limit of 0.5, a sphere(8) reaching 0.43 passes and one reaching 0.51 fails.
            EXPECT_LE(b.max[i], c.max[i] + 1e-4f) << c.asset_name << " axis " << i;
        }
        // Closed: the surface's area-weighted normals cancel out, and every facet faces away from the
        // shape's middle (all these shapes are convex, the torus about its tube).
        Vec3 sum{0, 0, 0};
        // Not the origin for every shape: the hemisphere runs from y = 0 to 0.5, so its middle
        // lies near 0.25.
        const Vec3 middle = b.center();
        for (size_t i = 0; i < m->indices.size(); i += 3) {
            const Vec3 p0 = m->positions[m->indices[i]], p1 = m->positions[m->indices[i + 1]],
                       p2 = m->positions[m->indices[i + 2]];
            const Vec3 face = glm::cross(p1 - p0, p2 - p0);
            // Left unnormalised, so each triangle counts by its area. Over a closed surface these
            // vectors add up to zero, while a missing triangle leaves the rest unbalanced.
            sum += face;
            if (c.flat) {
                const Vec3 n = m->normals[m->indices[i]];
                // Exact equality is meant: the corners of a facet carry the same normal, not
                // nearly the same.
                EXPECT_EQ(n, m->normals[m->indices[i + 1]]) << c.asset_name << " triangle " << i / 3;
                EXPECT_EQ(n, m->normals[m->indices[i + 2]]) << c.asset_name << " triangle " << i / 3;
            }
            Vec3 centre = (p0 + p1 + p2) / 3.0f;
            // Matches the start of the name, so the torus is recognised with and without
            // parameters.
            if (std::string(c.asset_name).rfind("torus", 0) == 0) {
                // From the nearest point on the tube's centre circle.
                const Vec3 flat{centre.x, 0, centre.z};
                // The outer radius less the tube's radius, which is half the height. The plain
                // torus is 0.2 high, so 0.5 - 0.1 = 0.4; torus(0.2, 8) gives 0.5 - 0.2 = 0.3.
                const float ring = 0.5f - (c.max.y - c.min.y) / 2;
                // Makes centre relative to the middle of the tube. With a ring of 0.4, a point at
                // x = 0.5 becomes 0.1 and one at x = 0.3 becomes -0.1, so facets around the hole
                // are expected to face the axis.
                centre -= glm::normalize(flat) * ring;
                EXPECT_GT(glm::dot(face, centre), -1e-6f) << c.asset_name << " triangle " << i / 3;
            } else {
                // In a convex shape each facet has the middle behind it, so its centre seen from
                // there lies on the side it faces. The small negative limit allows for rounding.
                EXPECT_GT(glm::dot(face, centre - middle), -1e-6f) << c.asset_name << " triangle " << i / 3;
            }
        }
        EXPECT_LT(glm::length(sum), 1e-3f) << c.asset_name << ": the surface has a hole";
    }
}

// Unknown names, bad syntax and surplus parameters are errors, but a number that is merely too
// large is clamped: torus(0.9) loads, with a half height of at most 0.25.
TEST(Primitives, ShapeParametersAreChecked) {
    struct Case {
        const char* asset_name;
        const char* message;
    };
    const Case cases[] = {
        {"teapot", "unknown primitive 'teapot'"},        {"torus(0.1", "lacks its closing ')'"},
        {"torus(thick)", "'thick' is not a number"},     {"cube(2)", "takes at most 0 parameters"},
        {"cone(0, 6, 2)", "takes at most 2 parameters"},
    };
    for (const Case& c : cases) {
        const std::string error = Mesh::parse_primitive(c.asset_name).message();
        EXPECT_NE(error.find(c.message), std::string::npos) << c.asset_name << " got: " << error;
    }
    const auto loaded = load_asset<Mesh>("primitive:torus(0.2,8)");
    ASSERT_TRUE(loaded) << loaded.message();
    const auto& a = *loaded;
    EXPECT_EQ(a->name, "torus(0.2,8)");
    // If the second load failed, value_or would give null and the comparison would fail instead of
    // reading a value that is not there.
    EXPECT_EQ(a, load_asset<Mesh>("primitive:torus(0.2,8)").value_or(nullptr)) << "one mesh per asset path";
    // Out-of-range values are held to what the shape allows rather than refused.
    EXPECT_LE(Mesh::parse_primitive("torus(0.9)").value()->bounds().max.y, 0.25f + 1e-5f);
}

TEST(Primitives, LoadByAssetNameAndAreShared) {
    const auto loaded = load_asset<Mesh>("primitive:sphere");
    ASSERT_TRUE(loaded) << loaded.message();
    const auto& a = *loaded;
    EXPECT_EQ(a->name, "sphere");
    EXPECT_EQ(a, load_asset<Mesh>("primitive:sphere").value_or(nullptr));
    const std::string error = load_asset<Mesh>("primitive:teapot").message();
    EXPECT_NE(error.find("unknown primitive 'teapot'"), std::string::npos) << error;
}

TEST(ObjFiles, ReadPositionsNormalsAndTextureCoordinates) {
    // The group, material and smoothing lines must be passed over, and so must the carriage return
    // after the first face. With 4 entries, -4, -2 and -1 mean 1, 3 and 4, so the second face
    // names the same corners as the first and adds no vertices. The polygon gives 2 triangles and
    // the second face 1, hence 3.
    const std::string text =
        "# a unit quad facing up, as one polygon\n"
        "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
        "vn 0 1 0\n"
        "g top\nusemtl grey\ns off\n"
        "f 1/1/1 2/2/1 3/3/1 4/4/1\r\n"
        "f -4/1/1 -2/3/1 -1/4/-1\n";  // negative indices count back from the latest entry
    const auto loaded = Mesh::parse_obj(text, "quad.obj");
    ASSERT_TRUE(loaded) << loaded.message();
    const auto& m = *loaded;
    EXPECT_EQ(m->triangle_count(), 3u);
    EXPECT_EQ(m->vertex_count(), 4u) << "corners named the same way are one vertex";
    for (size_t i = 0; i < m->vertex_count(); ++i) {
        EXPECT_EQ(m->normals[i], Vec3(0, 1, 0));
        // The texture coordinates in the text equal each corner's x and z, so a wrong pairing
        // shows up whatever order the vertices come in.
        EXPECT_EQ(m->uvs[i], Vec2(m->positions[i].x, m->positions[i].z));
    }
    EXPECT_EQ(m->name, "quad");
}

TEST(ObjFiles, WithoutNormalsGetSmoothOnes) {
    const auto m = testing_support::asset<Mesh>("meshes/pyramid.obj");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->triangle_count(), 6u) << "the square base is fanned into two triangles";
    // Four base corners and the apex. With no normals in the file, the faces share their corners,
    // which is what smoothing needs.
    EXPECT_EQ(m->vertex_count(), 5u);
    expect_consistent(*m, "pyramid");
    for (size_t i = 0; i < m->vertex_count(); ++i)
        if (m->positions[i] == Vec3(0, 1, 0)) {
            // Found by position, so the order of vertices does not matter. The sideways parts of
            // the four sloping sides cancel at the apex and leave a normal pointing straight up.
            EXPECT_NEAR(m->normals[i].y, 1.0f, 1e-5f) << "apex";
        }
    EXPECT_EQ(m->bounds().max.y, 1.0f);
}

TEST(ObjFiles, BrokenFilesSayWhereAndWhat) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The number after the file name is the line of the bad statement, counted from 1. Having no
    // faces is known only at the end of the text, so that message carries no line. Face indices
    // also start at 1, which makes 0 as wrong as an index past the end.
    const Case cases[] = {
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", "broken.obj:4: face corner '9' names no defined position"},
        {"v 0 0 0\nv 1 two 0\n", "broken.obj:2: 'two' is not a number"},
        {"v 0 0\n", "broken.obj:1: 'v' needs 3 numbers"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "broken.obj:3: a face needs at least 3 corners"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/4 2 3\n", "names no defined texture coordinate"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//1 2 3\n", "names no defined normal"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "names no defined position"},
        {"hello there\n", "broken.obj:1: unknown statement 'hello'"},
        {"v 0 0 0\n", "broken.obj: no faces"},
        {"", "broken.obj: no faces"},
    };
    for (const Case& c : cases) {
        const std::string error = Mesh::parse_obj(c.text, "broken.obj").message();
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
}

TEST(ObjFiles, ABrokenMeshFailsTheSceneLoadWithItsReason) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "meshes");
    std::ofstream(dir.path() / "meshes" / "torn_robot.obj") << "v 0 0 0\nf 1 2 3\n";
    std::ofstream(dir.path() / "scene.json") << R"({"objects": [{"name": "Robot", "components": [
        {"type": "MeshRenderer", "fields": {"mesh": "meshes/torn_robot.obj"}}]}]})";
    WorldOptions options;
    // The scene names its mesh by a relative path, which is looked up under this directory.
    options.assets_dir = dir.path();
    World world(options);
    // The one message has to carry the whole chain: the object, its field, and the mesh file's own
    // error with its line.
    const std::string error = world.engine().load_scene_file(dir.path() / "scene.json").message();
    EXPECT_NE(error.find("object 'Robot'"), std::string::npos) << error;
    EXPECT_NE(error.find("field 'mesh'"), std::string::npos) << error;
    EXPECT_NE(error.find("torn_robot.obj:2: face corner '2' names no defined position"), std::string::npos)
        << error;
    // The load failed as a whole, so not even the object without its mesh may appear.
    EXPECT_EQ(world.find("Robot"), nullptr);

    const std::string missing = world.engine().load_scene_file(dir.path() / "nothing_here.json").message();
    EXPECT_FALSE(missing.empty());
}

TEST(Meshes, RecalculatedNormalsFollowTheWinding) {
    Mesh m;
    // The edges from the first corner are (0, 0, 1) and (1, 0, 0), and their cross product is (0,
    // 1, 0), so this winding faces up.
    m.positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    m.uvs.resize(3);
    m.indices = {0, 1, 2};
    m.recalculate_normals();
    for (const Vec3& n : m.normals) EXPECT_NEAR(glm::distance(n, Vec3(0, 1, 0)), 0, 1e-6f);
    // Read before the edit, to compare with the value after the normals are recalculated.
    const uint64_t before = m.revision();
    // Swapping two corners turns the triangle over, so the same positions must now give (0, -1,
    // 0).
    m.indices = {0, 2, 1};
    m.recalculate_normals();
    EXPECT_GT(m.revision(), before) << "the drawing side must see the change";
    for (const Vec3& n : m.normals) EXPECT_NEAR(glm::distance(n, Vec3(0, -1, 0)), 0, 1e-6f);

    // Only validate() is called on this index, since recalculating normals would need the position
    // of a vertex 7 that does not exist.
    m.indices = {0, 1, 7};
    EXPECT_NE(m.validate().find("vertex 7 of 3"), std::string::npos);
}
