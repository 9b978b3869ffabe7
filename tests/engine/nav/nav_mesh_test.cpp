// The nav mesh's limits: geometry far from the origin, and the cache of built meshes.
#include <gtest/gtest.h>

#include <DetourNavMesh.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/nav/nav_baked.h"
#include "engine/nav/nav_cache.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/box_collider.h"
#include "support/world.h"

using namespace engine;

namespace {

// Searches the log of the given world only, so a warning from another world in the same test can't
// satisfy the check.
bool logged(testing_support::World& w, const std::string& part) {
    for (const LogEntry& e : w.log().entries)
        if (e.text.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

// A static collider far out used to make the height field's grid overrun its memory at scene load.
class FarCollider : public ::testing::TestWithParam<const char*> {};

// The parameter is a position written as JSON text and pasted into the scene, so the value passes
// through the scene reader as in a real level. The far box must be left out while the ground,
// which lies at the origin, still gets its mesh.
TEST_P(FarCollider, IsLeftOutOfTheNavMeshWithAWarningNamingIt) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "far.json";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the load reads it.
    std::ofstream(file) << R"({"objects": [
        {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
         "components": [{"type": "BoxCollider", "fields": {"size": [30, 1, 30]}}]},
        {"name": "Far Rock", "transform": {"position": )"
                        << GetParam() << R"(},
         "components": [{"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]},
        {"name": "Robot", "components": [{"type": "NavAgent"}]}]})";
    testing_support::World w;
    ASSERT_EQ(w.engine().load_scene_file(file, "far").message(), "");
    w.step(2);
    EXPECT_TRUE(logged(w, "'Far Rock'")) << "the warning names the object";
    // The test never calls module<NavWorld>() itself, so the module must have come from loading
    // and stepping the scene, which contains a NavAgent.
    const NavWorld* nav = w.engine().find_module<NavWorld>();
    ASSERT_NE(nav, nullptr);
    ASSERT_NE(nav->mesh(), nullptr) << "the rest of the level still has its mesh";
    // Two points are the start and the end: a straight line over open ground with no corner
    // between.
    EXPECT_EQ(nav->find_path({0, 0, -5}, {0, 0, 5}).size(), 2u);
}

// The values reach out along x, y, z and diagonally. 2147483647 is the largest signed 32-bit
// integer, 1e12 lies beyond that range, and 1e19 is too large even for a signed 64-bit integer, so
// converting such a position to a grid index can't be relied on.
INSTANTIATE_TEST_SUITE_P(Positions, FarCollider,
                         ::testing::Values("[1e5, 0, 0]", "[1e12, 0, 0]", "[1e19, 0, 0]",
                                           "[0, 0, 2147483647]", "[0, 1e6, 0]", "[-3e5, 0, 3e5]"));

namespace {

// 30 x 30 ground with a wall across the middle.
void make_arena(testing_support::World& w) {
    SceneObject& ground = w.create("Ground");
    ground.transform().local_position = {0, -0.5f, 0};
    ground.add_component<BoxCollider>().size = {30, 1, 30};
    SceneObject& wall = w.create("Wall");
    wall.transform().local_position = {0, 1, 0};
    wall.add_component<BoxCollider>().size = {10, 2, 1};
}

// Returned by value, so the bytes outlive the world that built them.
std::vector<unsigned char> arena_data() {
    testing_support::World w;
    make_arena(w);
    auto& nav = w.engine().module<NavWorld>();
    EXPECT_TRUE(nav.rebuild());
    return nav.mesh()->data();
}

// Sets the cache folder for one test and puts the in-memory default back after it.
struct CacheDir {
    testing_support::TempDir dir;
    CacheDir() {
        nav_cache::clear_memory();
        nav_cache::set_dir(dir.path());
    }
    ~CacheDir() {
        nav_cache::clear_memory();
        nav_cache::set_dir({});
    }
};

std::vector<unsigned char> read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The temporary stream closes at the end of the statement, so the next
// world reads the finished bytes.
void write_all(const std::filesystem::path& p, const std::vector<unsigned char>& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Has to give the same sum as the checksum in the cache file, constants included. If the two
// drifted apart, the rewritten files would be refused for their checksum and the checks behind it
// would go untested. The multiplication wraps modulo 2^64, which is well defined for unsigned
// values.
uint64_t fnv(const unsigned char* p, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// The payload starts at this offset. The eight bytes before it, 32 to 39, hold the checksum, and
// the cases that change bytes 0, 8 and 16 hit the header too.
constexpr size_t kFileHeader = 40;

// A payload change that keeps the file's checksum right, as a hand-made file could.
void rewrite_payload(std::vector<unsigned char>& file, const std::function<void(unsigned char*)>& edit) {
    edit(file.data() + kFileHeader);
    const uint64_t sum = fnv(file.data() + kFileHeader, file.size() - kFileHeader);
    for (int i = 0; i < 8; ++i)
        file[32 + static_cast<size_t>(i)] = static_cast<unsigned char>(sum >> (8 * i));
}

// A view into the buffer, not a copy: writes go straight to the payload, and the pointer is good
// only until the vector is resized.
dtMeshHeader* header_of(unsigned char* payload) {
    return reinterpret_cast<dtMeshHeader*>(payload);
}

// A tile's arrays, laid out as Detour packs them (each padded to four bytes).
struct TileArrays {
    float* verts;
    dtPoly* polys;
    float* detail_verts;
    unsigned char* detail_tris;  // four bytes a triangle: three corners and the edge flags
};

// Walks the tile front to back, adding the padded size of one array to reach the next. The sizes
// come from the header, so fetch the pointers before changing a count. Padding rounds up to a
// multiple of four: 5 becomes 8, and 8 stays 8. A vertex takes 12 bytes, three floats.
TileArrays arrays_of(unsigned char* payload) {
    const dtMeshHeader* h = header_of(payload);
    const auto pad = [](size_t n) { return (n + 3) & ~size_t{3}; };
    const auto n = [](int count) { return static_cast<size_t>(count); };
    const size_t verts = pad(sizeof(dtMeshHeader));
    const size_t polys = verts + pad(12 * n(h->vertCount));
    const size_t links = polys + pad(sizeof(dtPoly) * n(h->polyCount));
    const size_t details = links + pad(sizeof(dtLink) * n(h->maxLinkCount));
    const size_t dverts = details + pad(sizeof(dtPolyDetail) * n(h->detailMeshCount));
    const size_t dtris = dverts + pad(12 * n(h->detailVertCount));
    return {reinterpret_cast<float*>(payload + verts), reinterpret_cast<dtPoly*>(payload + polys),
            reinterpret_cast<float*>(payload + dverts), payload + dtris};
}

dtPoly* first_poly(unsigned char* payload) {
    return arrays_of(payload).polys;
}

// Every vertex of the tile, polygon corners and detail points, set to one place.
void move_every_vertex(unsigned char* payload, float x, float y, float z) {
    const dtMeshHeader* h = header_of(payload);
    const TileArrays a = arrays_of(payload);
    for (int i = 0; i < h->vertCount; ++i) a.verts[3 * i] = x, a.verts[3 * i + 1] = y, a.verts[3 * i + 2] = z;
    for (int i = 0; i < h->detailVertCount; ++i)
        a.detail_verts[3 * i] = x, a.detail_verts[3 * i + 1] = y, a.detail_verts[3 * i + 2] = z;
}

}  // namespace

TEST(NavMeshCache, ASecondLoadOfTheSameGeometryTakesTheStoredMesh) {
    CacheDir cache;
    std::vector<Vec3> first_path;
    {
        // This world is gone before the second one starts, so the meshes can only meet through the
        // cache.
        testing_support::World w;
        make_arena(w);
        auto& nav = w.engine().module<NavWorld>();
        ASSERT_TRUE(nav.rebuild());
        EXPECT_FALSE(nav.from_cache());
        first_path = nav.find_path({0, 0, -5}, {0, 0, 5});
    }
    nav_cache::clear_memory();  // as a new run of the game: only the file is left
    testing_support::World w;
    make_arena(w);
    auto& nav = w.engine().module<NavWorld>();
    ASSERT_TRUE(nav.rebuild());
    EXPECT_TRUE(nav.from_cache());
    EXPECT_EQ(nav.find_path({0, 0, -5}, {0, 0, 5}), first_path) << "the same mesh, the same paths";

    // Other geometry is another key: built, not taken from the old file.
    w.find("Wall")->transform().local_position = {3, 1, 0};
    ASSERT_TRUE(nav.rebuild());
    EXPECT_FALSE(nav.from_cache());
}

// The name also becomes the end of the test's name, so it has to be unique and made of letters and
// digits.
struct Damage {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> apply;
};

// GoogleTest finds this by argument lookup and prints the name on a failure; without it the
// parameter would show up as raw bytes.
void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

class DamagedCacheFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedCacheFile, IsRebuiltWithAWarningAndReplaced) {
    CacheDir cache;
    std::filesystem::path file;
    {
        testing_support::World w;
        make_arena(w);
        ASSERT_TRUE(w.engine().module<NavWorld>().rebuild());
    }
    // Keeps the last entry it sees, which is enough as the folder was fresh and one mesh was
    // built. An empty path means nothing was stored.
    for (const auto& e : std::filesystem::directory_iterator(cache.dir.path())) file = e.path();
    ASSERT_FALSE(file.empty()) << "the build left a cache file";
    std::vector<unsigned char> bytes = read_all(file);
    GetParam().apply(bytes);
    write_all(file, bytes);
    // Without this the mesh still held in memory would answer, and the damaged file would never be
    // read.
    nav_cache::clear_memory();

    testing_support::World w;
    make_arena(w);
    auto& nav = w.engine().module<NavWorld>();
    ASSERT_TRUE(nav.rebuild());
    EXPECT_FALSE(nav.from_cache());
    EXPECT_TRUE(logged(w, "the cached mesh is not used")) << GetParam().name;
    EXPECT_GT(nav.find_path({0, 0, -5}, {0, 0, 5}).size(), 2u) << "a working mesh round the wall";

    // Emptied again, so that only the file written by the rebuild can supply this mesh.
    nav_cache::clear_memory();
    testing_support::World again;
    make_arena(again);
    auto& nav2 = again.engine().module<NavWorld>();
    ASSERT_TRUE(nav2.rebuild());
    EXPECT_TRUE(nav2.from_cache()) << "the damaged file was replaced by a good one";
}

// The first six cases change raw bytes without correcting the checksum. The others go through
// rewrite_payload, so their checksum is right and only the checks on the mesh's contents can
// refuse them. A corner count of 9, for example, is more than the six Detour allows a polygon.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedCacheFile,
    ::testing::Values(
        Damage{"Truncated", [](auto& b) { b.resize(b.size() / 2); }},
        Damage{"Empty", [](auto& b) { b.clear(); }}, Damage{"NotOurs", [](auto& b) { b[0] = 'X'; }},
        Damage{"OlderFormat", [](auto& b) { b[8] = 0; }},
        Damage{"OtherGeometry", [](auto& b) { b[16] ^= 1; }},
        Damage{"FlippedByte", [](auto& b) { b[b.size() - 7] ^= 0x40; }},
        Damage{
            "PolygonCountTooHigh",
            [](auto& b) { rewrite_payload(b, [](unsigned char* p) { header_of(p)->polyCount += 1000; }); }},
        Damage{
            "VertexIndexOutside",
            [](auto& b) { rewrite_payload(b, [](unsigned char* p) { first_poly(p)->verts[1] = 60000; }); }},
        Damage{"NeighbourOutside",
               [](auto& b) { rewrite_payload(b, [](unsigned char* p) { first_poly(p)->neis[0] = 30000; }); }},
        Damage{"CornerCount",
               [](auto& b) { rewrite_payload(b, [](unsigned char* p) { first_poly(p)->vertCount = 9; }); }},
        Damage{"NotANumber",
               [](auto& b) { rewrite_payload(b, [](unsigned char* p) { header_of(p)->bmin[0] = NAN; }); }},
        // The next two passed the tile check and crashed every play of the level in Detour's
        // nearest point on a polygon (a null edge), from the agents' sync and planning.
        Damage{"DetailTrianglesAtTheOriginWithoutEdgeFlags",
               [](auto& b) {
                   rewrite_payload(b, [](unsigned char* p) {
                       // The origin is the middle of the arena in x and z, so a test of those
                       // coordinates against the bounds would not refuse these points.
                       move_every_vertex(p, 0, 0, 0);
                       const TileArrays a = arrays_of(p);
                       // Clears all four bytes of a triangle, so its three corners are the same
                       // point and no edge is flagged.
                       for (int t = 0; t < header_of(p)->detailTriCount; ++t)
                           for (int k = 0; k < 4; ++k) a.detail_tris[4 * t + k] = 0;
                   });
               }},
        Damage{"VerticesNear3e38",
               [](auto& b) {
                   rewrite_payload(b, [](unsigned char* p) {
                       move_every_vertex(p, 3e38f, 3e38f, 3e38f);
                       // Raised above 3e38 so that the moved vertices stay under the upper bound.
                       // The values are still finite floats, but squaring them overflows to
                       // infinity, so checks for finite numbers and for bounds alone would let
                       // them through.
                       header_of(p)->bmax[0] = header_of(p)->bmax[1] = header_of(p)->bmax[2] = 3.4e38f;
                   });
               }},
        Damage{"OneVertexFarOutsideTheBounds",
               [](auto& b) { rewrite_payload(b, [](unsigned char* p) { arrays_of(p).verts[0] = 5000; }); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever bytes come in, a mesh is refused or works: nothing is read outside the data.
TEST(NavMeshCache, RandomDamageIsRefusedOrHarmless) {
    const std::vector<unsigned char> good = arena_data();
    NavMeshSettings settings;
    // The fixed seed makes the rounds repeat exactly, so a failing one can be run again.
    Random rng(7);
    int refused = 0;
    for (int round = 0; round < 600; ++round) {
        std::vector<unsigned char> data = good;
        // The upper bound of range is excluded, as its use for an index and a bit number below
        // requires, so a round flips one to seven bits.
        const int flips = rng.range(1, 8);
        for (int i = 0; i < flips; ++i)
            data[static_cast<size_t>(rng.range(0, static_cast<int>(data.size())))] ^=
                static_cast<unsigned char>(1 << rng.range(0, 8));
        std::string error;
        auto mesh = NavMesh::from_data(std::move(data), settings, error);
        if (!mesh) {
            ++refused;
            // A refusal has to say why, so a null mesh with an empty error fails.
            EXPECT_FALSE(error.empty());
            continue;
        }
        // The answers are ignored, since a damaged but accepted mesh may give odd ones. What
        // counts is that both queries return without reading outside the data.
        mesh->find_path({0, 0, -5}, {0, 0, 5});
        mesh->nearest_point({3, 0, 3});
    }
    // Shows that the checks were reached: were nothing refused, the loop would prove little.
    EXPECT_GT(refused, 0);
}

// A file baked with the levels is read before the user's cache; one that fails its checks is passed
// over like a damaged cache file, and the user's cache then keeps a good copy.
TEST(NavMeshCache, ABakedFileComesFirstAndADamagedOneIsPassedOver) {
    CacheDir cache;
    testing_support::TempDir assets;
    // The assets folder is a setting for the whole process, so it is saved before the worlds below
    // get their own and put back at the end.
    const std::filesystem::path assets_before = assets_dir();
    std::filesystem::path built;
    {
        testing_support::World w;
        make_arena(w);
        ASSERT_TRUE(w.engine().module<NavWorld>().rebuild());
    }
    for (const auto& e : std::filesystem::directory_iterator(cache.dir.path())) built = e.path();
    ASSERT_FALSE(built.empty());
    testing_support::WorldOptions with_baked;
    with_baked.assets_dir = assets.path();
    const std::filesystem::path baked = assets.path() / "navmesh" / built.filename();
    std::filesystem::create_directories(baked.parent_path());
    // Moves the file instead of copying it, so the user's cache is empty and only the baked file
    // can answer. It keeps its name, as that is how the cache finds the mesh for this geometry.
    std::filesystem::rename(built, baked);

    // Starts a new world with an empty memory cache, checks where the mesh came from and that it
    // leads round the wall, and returns whether the warning about an unused mesh was logged.
    auto start = [&](bool expect_cached, const char* why) {
        nav_cache::clear_memory();
        testing_support::World w(with_baked);
        make_arena(w);
        auto& nav = w.engine().module<NavWorld>();
        EXPECT_TRUE(nav.rebuild()) << why;
        EXPECT_EQ(nav.from_cache(), expect_cached) << why;
        EXPECT_GT(nav.find_path({0, 0, -5}, {0, 0, 5}).size(), 2u) << why;
        return logged(w, "the cached mesh is not used");
    };
    EXPECT_FALSE(start(true, "the baked file, with no user cache"));
    EXPECT_FALSE(std::filesystem::exists(built)) << "a mesh found baked is not copied to the user's cache";

    std::vector<unsigned char> bytes = read_all(baked);
    // Flips one bit in the payload without correcting the checksum, so the baked file fails its
    // check.
    bytes[bytes.size() - 7] ^= 0x40;
    write_all(baked, bytes);
    EXPECT_TRUE(start(false, "the damaged baked file is built anew, with a warning"));
    // The mesh built in place of the damaged one was stored under the same name in the user's
    // cache, and the next start takes it from there without a warning.
    EXPECT_TRUE(std::filesystem::exists(built));
    EXPECT_FALSE(start(true, "the user's cache now answers, the damaged baked file passed over quietly"));

    nav_cache::use_baked(false);
    // Puts the good copy over the damaged baked file and empties the user's cache. A readable
    // baked mesh is now in place, so building anew can only mean that the switch was obeyed.
    std::filesystem::rename(built, baked);
    start(false, "baked files switched off");
    // The switch also holds for the whole process, so it has to be turned back on for later tests.
    nav_cache::use_baked(true);
    set_assets_dir(assets_before);
}
