/*
 * Turns level triangles into a Detour nav mesh and answers nearest-point and path queries on it.
 * build checks the geometry, picks a grid, rasterizes it with Recast, makes polygons and packs
 * them into one tile; from_data starts from stored bytes instead and checks their structure. Both
 * end in load, which gives Detour its own copy and keeps the original bytes. Failures return null
 * with a reason in error. Queries are const but share one Detour query object, whose search state
 * is overwritten by each path search, so they must not run at the same time on one mesh.
 */
#include "engine/nav/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/result.h"
#include "engine/nav/nav_mesh_detail.h"

namespace engine {

namespace {

// build_polygons stores this flag in the tile and load's filter looks for it. Changing it makes
// tiles already cached unsearchable unless the cache format is bumped too.
constexpr unsigned short kWalkableFlag = 1;
// A route through more polygons is cut to its first 512, and find_path then ends at the last of
// them.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;

// Owners for Recast's build stages, freed however the build ends.
struct Stages {
    // Each pointer stays null until its stage allocates it, and Recast's free functions accept
    // null, so any stage can return early.
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* poly = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~Stages() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(poly);
        rcFreePolyMeshDetail(detail);
    }
};

// What the triangles must hold before Recast sees them: vertices, indices within them, coordinates
// within reach.
Result<> check_geometry(const std::vector<Vec3>& vertices, const std::vector<int>& indices) {
    const auto nv = static_cast<int>(vertices.size());
    // build takes vertices.front() right after this check, so an empty list has to be refused
    // here.
    if (nv == 0 || indices.size() < 3) return Error("no geometry");
    for (int i : indices)
        if (i < 0 || i >= nv) return Error("a triangle names a vertex that does not exist");
    // Written as a negated "within reach" so that NaN, which fails every comparison, is refused as
    // well.
    for (const Vec3& v : vertices)
        if (!(std::abs(v.x) <= NavMesh::max_coordinate && std::abs(v.y) <= NavMesh::max_coordinate &&
              std::abs(v.z) <= NavMesh::max_coordinate))
            return Error("the geometry reaches beyond " +
                         std::to_string(static_cast<int>(NavMesh::max_coordinate)) +
                         " units from the origin");
    return {};
}

// The grid the level is sampled on and the agent in cells. The grid is bounded on every axis: cells
// grow for a wide level (max_cells a side) and layers for a tall one (a span's height field holds
// RC_SPAN_MAX_HEIGHT of them).
Result<rcConfig> grid_for(const float* verts, int nv, const NavMeshSettings& s) {
    rcConfig cfg{};
    rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
    const int max_cells = std::clamp(s.max_cells, 16, 4096);
    // Y is up, so only x and z count toward the width. With a level 1000 units wide, max_cells 500
    // and cell_size 0.3, the cells grow to 1000 / 500 = 2 units.
    const float extent = std::max(cfg.bmax[0] - cfg.bmin[0], cfg.bmax[2] - cfg.bmin[2]);
    cfg.cs = std::max(s.cell_size, extent / static_cast<float>(max_cells));
    cfg.ch = std::max(s.cell_height, (cfg.bmax[1] - cfg.bmin[1]) / (RC_SPAN_MAX_HEIGHT - 64));
    // A zero setting can get this far when the level has no extent on that axis, and the divisions
    // below need a positive, finite size.
    if (!(cfg.cs > 0) || !(cfg.ch > 0) || !std::isfinite(cfg.cs) || !std::isfinite(cfg.ch))
        return Error("the cell size must be above zero");
    cfg.walkableSlopeAngle = s.max_slope;
    // These round against the agent, so the mesh never promises more room than there is. With 0.25
    // layers, a height of 1.9 is 7.6, so 8 layers, and a climb of 0.4 is 1.6, so 1; with 0.3
    // cells, a radius of 0.5 is 1.67, so 2 cells.
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agent_height / cfg.ch)));
    cfg.walkableClimb = static_cast<int>(std::floor(s.max_climb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cfg.cs));
    // Twelve units counted in cells, so 0.5 cells give 24. Cells wider than 12 units give 0, which
    // Recast takes as no limit on edge length.
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Both areas are counted in cells, so they cover more ground when the cells grow: regions
    // under 64 cells are dropped unless they touch others, and those under 400 are merged into
    // neighbours where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Six is also Detour's limit, DT_VERTS_PER_POLYGON; dtCreateNavMeshData refuses a larger
    // value.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Here width and height are the cells along x and z, not up. The clamp gives a level with no
    // extent on an axis one cell, and the extra one leaves room for rounding.
    cfg.width = std::clamp(cfg.width, 1, max_cells + 1);
    cfg.height = std::clamp(cfg.height, 1, max_cells + 1);
    return cfg;
}

// The triangles as spans of the height field, with those no agent can stand on filtered out.
Result<> rasterize(rcContext& ctx, const rcConfig& cfg, const float* verts, int nv,
                   const std::vector<int>& indices, Stages& st) {
    // Whole triangles only: 7 indices make 2 triangles and the last index is ignored.
    const int nt = static_cast<int>(indices.size() / 3);
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    st.solid = rcAllocHeightfield();
    if (!st.solid ||
        !rcCreateHeightfield(&ctx, *st.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return Error("out of memory for the height field");
    // Marks only triangles within the slope limit; the rest keep area 0 but are still rasterized,
    // so steep walls block the way and take up headroom.
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, indices.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nv, indices.data(), areas.data(), nt, *st.solid,
                              cfg.walkableClimb))
        return Error("could not rasterize the level");
    // Has to run first, because it can make spans walkable again, such as a kerb low enough to
    // climb, and would otherwise undo what the ledge filter removed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *st.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *st.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *st.solid);
    return {};
}

// From the walkable spans to polygons, narrowed by the agent's radius, each flagged walkable or not.
Result<> build_polygons(rcContext& ctx, const rcConfig& cfg, Stages& st) {
    // Each step reads what the one before left in the compact field, and || stops at the first
    // failure. Erosion comes before the regions, so the polygons already keep the agent's radius
    // from walls and the agent can be treated as a point.
    st.compact = rcAllocCompactHeightfield();
    if (!st.compact ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *st.solid, *st.compact) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *st.compact) ||
        !rcBuildDistanceField(&ctx, *st.compact) ||
        !rcBuildRegions(&ctx, *st.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return Error("could not find the walkable regions");
    st.contours = rcAllocContourSet();
    st.poly = rcAllocPolyMesh();
    st.detail = rcAllocPolyMeshDetail();
    if (!st.contours || !st.poly || !st.detail ||
        !rcBuildContours(&ctx, *st.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *st.contours) ||
        !rcBuildPolyMesh(&ctx, *st.contours, cfg.maxVertsPerPoly, *st.poly) ||
        !rcBuildPolyMeshDetail(&ctx, *st.poly, *st.compact, cfg.detailSampleDist, cfg.detailSampleMaxError,
                               *st.detail))
        return Error("could not build the walkable polygons");
    if (st.poly->npolys == 0) return Error("nothing is walkable");
    // Polygons name their vertices with 16-bit numbers, and 0xffff is Recast's mark for an unused
    // corner.
    if (st.poly->nverts >= 0xffff) return Error("the level is too detailed for one nav mesh");
    for (int i = 0; i < st.poly->npolys; ++i) {
        const bool walkable = st.poly->areas[i] == RC_WALKABLE_AREA;
        // Takes the test result from above, since the next line overwrites the area. Detour uses
        // the area as an index into its cost table, so walkable ground becomes area 0.
        st.poly->flags[i] = walkable ? kWalkableFlag : 0;
        if (walkable) st.poly->areas[i] = 0;
    }
    return {};
}

// The polygons packed as the one tile Detour searches.
Result<std::vector<unsigned char>> pack_tile(const rcConfig& cfg, const Stages& st,
                                             const NavMeshSettings& s) {
    // Zeroed, so the tile sits at position 0, 0, layer 0 and has no off-mesh links, both of which
    // check_tile demands when the bytes come back.
    dtNavMeshCreateParams p{};
    p.verts = st.poly->verts;
    p.vertCount = st.poly->nverts;
    p.polys = st.poly->polys;
    p.polyAreas = st.poly->areas;
    p.polyFlags = st.poly->flags;
    p.polyCount = st.poly->npolys;
    p.nvp = st.poly->nvp;
    p.detailMeshes = st.detail->meshes;
    p.detailVerts = st.detail->verts;
    p.detailVertsCount = st.detail->nverts;
    p.detailTris = st.detail->tris;
    p.detailTriCount = st.detail->ntris;
    // World units here, unlike the cell counts in cfg. The tile header keeps these values and
    // check_tile compares them with the settings exactly.
    p.walkableHeight = s.agent_height;
    p.walkableRadius = s.agent_radius;
    p.walkableClimb = s.max_climb;
    rcVcopy(p.bmin, st.poly->bmin);
    rcVcopy(p.bmax, st.poly->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return Error("could not pack the nav mesh");
    // Detour allocated the buffer, so it is copied into a vector and given back with dtFree rather
    // than delete.
    std::vector<unsigned char> packed(data, data + size);
    dtFree(data);
    return packed;
}

}  // namespace

// The query points into the mesh, so it goes first. Freeing the mesh also frees the tile that load
// handed over.
NavMesh::Detail::~Detail() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::build(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                                        const NavMeshSettings& s, std::string& error) {
    if (Result<> ok = check_geometry(vertices, indices); !ok) {
        error = ok.message();
        return nullptr;
    }
    const int nv = static_cast<int>(vertices.size());
    const float* verts = &vertices.front().x;  // glm::vec3 is three packed floats
    static_assert(sizeof(Vec3) == 3 * sizeof(float));
    const Result<rcConfig> cfg = grid_for(verts, nv, s);
    if (!cfg) {
        error = cfg.message();
        return nullptr;
    }
    // False switches off Recast's logging and timers.
    rcContext ctx(false);
    Stages st;
    Result<> built = rasterize(ctx, *cfg, verts, nv, indices, st);
    if (built) built = build_polygons(ctx, *cfg, st);
    if (!built) {
        error = built.message();
        return nullptr;
    }
    Result<std::vector<unsigned char>> packed = pack_tile(*cfg, st, s);
    if (!packed) {
        error = packed.message();
        return nullptr;
    }
    return load(std::move(*packed), s, error);
}

namespace {

// Detour lays a tile out as its header, then each array in turn, every one padded to four bytes.
constexpr size_t align4(size_t n) {
    // Rounds up to a multiple of four: 13 gives 16, and 16 stays 16.
    return (n + 3) & ~static_cast<size_t>(3);
}

// Copies instead of casting, as the bytes at an offset need not be aligned for T. The caller must
// have made sure that offset plus sizeof(T) lies within the data.
template <class T>
T read_at(const std::vector<unsigned char>& data, size_t offset) {
    T value;
    std::memcpy(&value, data.data() + offset, sizeof(T));
    return value;
}

// Whether `count` points at `offset` all lie within the box: finite, and near the tile's bounds.
bool points_within(const std::vector<unsigned char>& data, size_t offset, size_t count, const float* low,
                   const float* high) {
    for (size_t i = 0; i < count; ++i)
        for (size_t k = 0; k < 3; ++k) {
            const float v = read_at<float>(data, offset + (3 * i + k) * sizeof(float));
            if (!(v >= low[k] && v <= high[k])) return false;  // NaN fails too
        }
    return true;
}

// Everything Detour trusts in a tile: the layout matches the counts, and every index points inside
// its array. A single tile with no off-mesh links, as build() makes.
std::string check_tile(const std::vector<unsigned char>& data, const NavMeshSettings& s) {
    // The order matters: the size allows the header to be read, the header's counts are bounded
    // before they are multiplied, and the arrays are read only once the layout fits the size.
    if (data.size() < sizeof(dtMeshHeader)) return "too short for a header";
    const auto h = read_at<dtMeshHeader>(data, 0);
    if (h.magic != DT_NAVMESH_MAGIC) return "not nav mesh data";
    if (h.version != DT_NAVMESH_VERSION) return "an older nav mesh format";
    if (h.x != 0 || h.y != 0 || h.layer != 0) return "not a single-tile mesh";
    // About 4.2 million, low enough that the offsets computed below cannot overflow even where
    // size_t is 32 bits.
    constexpr int kMaxCount = 1 << 22;
    for (int n : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                  h.detailTriCount, h.bvNodeCount})
        if (n < 0 || n > kMaxCount) return "a count out of range";
    if (h.polyCount == 0 || h.vertCount == 0 || h.vertCount > 0xffff) return "no polygons";
    if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount) return "unexpected off-mesh links";
    if (h.detailMeshCount != h.polyCount) return "detail meshes do not match the polygons";
    // Exact comparison of floats works because the build stored these settings unchanged.
    if (h.walkableHeight != s.agent_height || h.walkableRadius != s.agent_radius ||
        h.walkableClimb != s.max_climb)
        return "made for other agents";
    // Bounded like the geometry a build accepts: Detour squares distances between these points, and
    // near 3e38 they overflow to infinity and no edge is found nearest.
    constexpr float kReach = 2 * NavMesh::max_coordinate;
    for (int i = 0; i < 3; ++i)
        if (!(h.bmin[i] >= -kReach && h.bmax[i] <= kReach && h.bmin[i] <= h.bmax[i])) return "bad bounds";
    if (!std::isfinite(h.bvQuantFactor) || !(h.bvQuantFactor > 0)) return "bad bounding-volume scale";

    const auto count = [](int n) { return static_cast<size_t>(n); };
    // The header takes 100 bytes, so the vertices start at 100; ten of them take 120 bytes and the
    // polygons start at 220. The sequence must match the one in which Detour packs the arrays.
    const size_t verts_at = align4(sizeof(dtMeshHeader));
    const size_t polys_at = verts_at + align4(sizeof(float) * 3 * count(h.vertCount));
    const size_t links_at = polys_at + align4(sizeof(dtPoly) * count(h.polyCount));
    const size_t details_at = links_at + align4(sizeof(dtLink) * count(h.maxLinkCount));
    const size_t dverts_at = details_at + align4(sizeof(dtPolyDetail) * count(h.detailMeshCount));
    const size_t dtris_at = dverts_at + align4(sizeof(float) * 3 * count(h.detailVertCount));
    const size_t bv_at = dtris_at + align4(4 * count(h.detailTriCount));
    const size_t end = bv_at + align4(sizeof(dtBVNode) * count(h.bvNodeCount));
    // Once this holds, any element below its array's count can be read without leaving the data.
    if (end != data.size()) return "its size does not match its counts";

    // Every point within the bounds, with a margin for the detail mesh's heights.
    const float margin = 1.0f + h.walkableHeight + h.walkableClimb;
    const float low[3] = {h.bmin[0] - margin, h.bmin[1] - margin, h.bmin[2] - margin};
    const float high[3] = {h.bmax[0] + margin, h.bmax[1] + margin, h.bmax[2] + margin};
    if (!points_within(data, verts_at, count(h.vertCount), low, high) ||
        !points_within(data, dverts_at, count(h.detailVertCount), low, high))
        return "a vertex outside the mesh's bounds";
    for (int i = 0; i < h.polyCount; ++i) {
        const auto poly = read_at<dtPoly>(data, polys_at + sizeof(dtPoly) * count(i));
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON) return "a polygon's corner count";
        if (poly.getType() != DT_POLYTYPE_GROUND) return "a polygon of an unknown kind";
        for (int j = 0; j < poly.vertCount; ++j) {
            if (poly.verts[j] >= h.vertCount) return "a polygon names a missing vertex";
            // 0 is an outer edge and DT_EXT_LINK a link to another tile; any other value is the
            // neighbour's index plus one, so 1 means polygon 0.
            const unsigned short nei = poly.neis[j];
            if (nei != 0 && !(nei & DT_EXT_LINK) && nei - 1 >= h.polyCount)
                return "a polygon names a missing neighbour";
        }
        const auto pd = read_at<dtPolyDetail>(data, details_at + sizeof(dtPolyDetail) * count(i));
        // Widened to 64 bits, as a 32-bit base of 4294967295 plus 1 would wrap to 0 and pass.
        if (static_cast<uint64_t>(pd.vertBase) + pd.vertCount > count(h.detailVertCount) ||
            static_cast<uint64_t>(pd.triBase) + pd.triCount > count(h.detailTriCount))
            return "a detail mesh reaches past its arrays";
        // Detour's nearest point on a polygon takes the nearest of its detail edges on the polygon's
        // rim, and reads through a null pointer when it finds none: each polygon is covered by
        // triangles, and its rim is marked on some of them, as a build always does.
        if (pd.triCount == 0) return "a polygon without detail triangles";
        bool rim = false;
        for (unsigned t = 0; t < pd.triCount; ++t) {
            const size_t at = dtris_at + 4 * (pd.triBase + t);
            // The polygon's own corners are numbered first and its extra detail vertices after
            // them, so 4 corners and 2 extras allow 0 to 5. The fourth byte holds the edge flags.
            for (size_t k = 0; k < 3; ++k)
                if (data[at + k] >= poly.vertCount + pd.vertCount)
                    return "a detail triangle names a missing vertex";
            for (int edge = 0; edge < 3; ++edge)
                if (dtGetDetailTriEdgeFlags(data[at + 3], edge) & DT_DETAIL_EDGE_BOUNDARY) rim = true;
        }
        if (!rim) return "a polygon's detail triangles do not mark its rim";
    }
    for (int i = 0; i < h.bvNodeCount; ++i) {
        const auto node = read_at<dtBVNode>(data, bv_at + sizeof(dtBVNode) * count(i));
        // Zero or more names a polygon; a negative number says how many nodes to skip when a
        // branch is missed. With 10 nodes, -10 is accepted and -11 is not.
        if (node.i >= 0 ? node.i >= h.polyCount : node.i < -h.bvNodeCount)
            return "a bad bounding-volume node";
    }
    return "";
}

}  // namespace

std::unique_ptr<NavMesh> NavMesh::from_data(std::vector<unsigned char> data, const NavMeshSettings& s,
                                            std::string& error) {
    // The check comes first because Detour follows the tile's counts and indices without testing
    // them itself.
    if (const std::string fault = check_tile(data, s); !fault.empty()) {
        error = "damaged nav mesh data (" + fault + ")";
        return nullptr;
    }
    return load(std::move(data), s, error);
}

std::unique_ptr<NavMesh> NavMesh::load(std::vector<unsigned char> data, const NavMeshSettings& s,
                                       std::string& error) {
    std::unique_ptr<NavMesh> out(new NavMesh());
    out->settings_ = s;
    out->detail_ = std::make_unique<Detail>();
    Detail& d = *out->detail_;
    // Detour writes its links into the tile, so it gets a copy and the pristine bytes stay for the cache.
    const int size = static_cast<int>(data.size());
    auto* tile = static_cast<unsigned char*>(dtAlloc(data.size(), DT_ALLOC_PERM));
    if (!tile) {
        error = "out of memory for the nav mesh";
        return nullptr;
    }
    std::memcpy(tile, data.data(), data.size());
    d.mesh = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA the mesh owns the tile once init succeeds; when it fails the tile is
    // still ours, hence the dtFree below.
    if (!d.mesh || dtStatusFailed(d.mesh->init(tile, size, DT_TILE_FREE_DATA))) {
        dtFree(tile);
        error = "could not load the nav mesh";
        return nullptr;
    }
    d.query = dtAllocNavMeshQuery();
    // 4096 is the number of nodes a search may visit. When they run out, findPath still succeeds,
    // with a partial path toward the goal.
    if (!d.query || dtStatusFailed(d.query->init(d.mesh, 4096))) {
        // No dtFree here: the mesh owns the tile by now, and both go when out is destroyed.
        error = "could not set up path queries";
        return nullptr;
    }
    d.filter.setIncludeFlags(kWalkableFlag);
    d.filter.setExcludeFlags(0);
    // Read before the next line moves data away.
    d.polygons = read_at<dtMeshHeader>(data, 0).polyCount;
    out->data_ = std::move(data);
    return out;
}

int NavMesh::polygon_count() const {
    return detail_->polygons;
}

std::optional<Vec3> NavMesh::nearest_point(const Vec3& p, const Vec3& extents) const {
    dtPolyRef ref = 0;
    Vec3 out;
    // extents are half sizes, measured from p to each side. Detour reports success even when the
    // box holds no polygon, so ref must be tested too.
    if (dtStatusFailed(detail_->query->findNearestPoly(&p.x, &extents.x, &detail_->filter, &ref, &out.x)) ||
        !ref)
        return std::nullopt;
    return out;
}

std::vector<Vec3> NavMesh::find_path(const Vec3& from, const Vec3& to) const {
    const Detail& d = *detail_;
    // Both ends may be up to 2 units off the mesh sideways and 4 up or down. They snap to the
    // nearest point, and if either finds none the path is empty.
    const Vec3 extents{2, 4, 2};
    dtPolyRef start = 0, end = 0;
    Vec3 a, b;
    d.query->findNearestPoly(&from.x, &extents.x, &d.filter, &start, &a.x);
    d.query->findNearestPoly(&to.x, &extents.x, &d.filter, &end, &b.x);
    if (!start || !end) return {};
    dtPolyRef path[kMaxPathPolys];
    int n = 0;
    const dtStatus st = d.query->findPath(start, end, &a.x, &b.x, &d.filter, path, &n, kMaxPathPolys);
    if (dtStatusFailed(st) || n == 0) return {};
    // The last polygon differs from end when the goal could not be reached. The path then stops at
    // that polygon's point nearest the goal, so a path that is not empty does not prove the goal
    // is reachable.
    if (path[n - 1] != end) d.query->closestPointOnPoly(path[n - 1], &b.x, &b.x, nullptr);
    std::vector<Vec3> corners(kMaxCorners);
    int count = 0;
    // Pulls the polygon corridor tight into corner points, from the snapped start to the final
    // point. At most 256 are written, and the resize below trims the unused ones.
    d.query->findStraightPath(&a.x, &b.x, path, n, &corners.front().x, nullptr, nullptr, &count, kMaxCorners);
    corners.resize(static_cast<size_t>(count));
    return corners;
}

}  // namespace engine
