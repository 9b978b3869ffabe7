#include "engine/nav/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>

#include "engine/nav/nav_mesh_detail.h"

namespace engine {

namespace {

constexpr unsigned short kWalkableFlag = 1;
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;

// Owners for Recast's build stages, freed however the build ends.
struct Stages {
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

}  // namespace

NavMesh::Detail::~Detail() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::build(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                                        const NavMeshSettings& s, std::string& error) {
    const int nv = static_cast<int>(vertices.size());
    const int nt = static_cast<int>(indices.size() / 3);
    if (nv == 0 || nt == 0) {
        error = "no geometry";
        return nullptr;
    }
    for (int i : indices)
        if (i < 0 || i >= nv) {
            error = "a triangle names a vertex that does not exist";
            return nullptr;
        }
    const float* verts = &vertices.front().x;  // glm::vec3 is three packed floats
    static_assert(sizeof(Vec3) == 3 * sizeof(float));

    rcConfig cfg{};
    rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
    const float extent = std::max(cfg.bmax[0] - cfg.bmin[0], cfg.bmax[2] - cfg.bmin[2]);
    cfg.cs = std::max(s.cell_size, extent / static_cast<float>(std::max(16, s.max_cells)));
    cfg.ch = s.cell_height;
    cfg.walkableSlopeAngle = s.max_slope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.max_climb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    Stages st;
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    st.solid = rcAllocHeightfield();
    if (!st.solid ||
        !rcCreateHeightfield(&ctx, *st.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "out of memory for the height field";
        return nullptr;
    }
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, indices.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nv, indices.data(), areas.data(), nt, *st.solid,
                              cfg.walkableClimb)) {
        error = "could not rasterize the level";
        return nullptr;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *st.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *st.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *st.solid);

    st.compact = rcAllocCompactHeightfield();
    if (!st.compact ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *st.solid, *st.compact) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *st.compact) ||
        !rcBuildDistanceField(&ctx, *st.compact) ||
        !rcBuildRegions(&ctx, *st.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "could not find the walkable regions";
        return nullptr;
    }
    st.contours = rcAllocContourSet();
    st.poly = rcAllocPolyMesh();
    st.detail = rcAllocPolyMeshDetail();
    if (!st.contours || !st.poly || !st.detail ||
        !rcBuildContours(&ctx, *st.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *st.contours) ||
        !rcBuildPolyMesh(&ctx, *st.contours, cfg.maxVertsPerPoly, *st.poly) ||
        !rcBuildPolyMeshDetail(&ctx, *st.poly, *st.compact, cfg.detailSampleDist, cfg.detailSampleMaxError,
                               *st.detail)) {
        error = "could not build the walkable polygons";
        return nullptr;
    }
    if (st.poly->npolys == 0) {
        error = "nothing is walkable";
        return nullptr;
    }
    if (st.poly->nverts >= 0xffff) {
        error = "the level is too detailed for one nav mesh";
        return nullptr;
    }
    for (int i = 0; i < st.poly->npolys; ++i) {
        const bool walkable = st.poly->areas[i] == RC_WALKABLE_AREA;
        st.poly->flags[i] = walkable ? kWalkableFlag : 0;
        if (walkable) st.poly->areas[i] = 0;
    }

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
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        error = "could not pack the nav mesh";
        return nullptr;
    }

    std::unique_ptr<NavMesh> out(new NavMesh());
    out->settings_ = s;
    out->detail_ = std::make_unique<Detail>();
    Detail& d = *out->detail_;
    d.mesh = dtAllocNavMesh();
    if (!d.mesh || dtStatusFailed(d.mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        error = "could not load the nav mesh";
        return nullptr;
    }
    d.query = dtAllocNavMeshQuery();
    if (!d.query || dtStatusFailed(d.query->init(d.mesh, 4096))) {
        error = "could not set up path queries";
        return nullptr;
    }
    d.filter.setIncludeFlags(kWalkableFlag);
    d.filter.setExcludeFlags(0);
    d.polygons = st.poly->npolys;
    return out;
}

int NavMesh::polygon_count() const {
    return detail_->polygons;
}

std::optional<Vec3> NavMesh::nearest_point(const Vec3& p, const Vec3& extents) const {
    dtPolyRef ref = 0;
    Vec3 out;
    if (dtStatusFailed(detail_->query->findNearestPoly(&p.x, &extents.x, &detail_->filter, &ref, &out.x)) ||
        !ref)
        return std::nullopt;
    return out;
}

std::vector<Vec3> NavMesh::find_path(const Vec3& from, const Vec3& to) const {
    const Detail& d = *detail_;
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
    if (path[n - 1] != end) d.query->closestPointOnPoly(path[n - 1], &b.x, &b.x, nullptr);
    std::vector<Vec3> corners(kMaxCorners);
    int count = 0;
    d.query->findStraightPath(&a.x, &b.x, path, n, &corners.front().x, nullptr, nullptr, &count, kMaxCorners);
    corners.resize(static_cast<size_t>(count));
    return corners;
}

}  // namespace engine
