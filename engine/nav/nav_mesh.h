#pragma once
// A nav mesh: the walkable surface of a level as polygons, built with Recast from triangles and
// searched with Detour. Upward faces gentle enough to stand on are walkable; everything else is an
// obstacle, widened by the agent radius.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct NavMeshSettings {
    float agent_radius = 0.5f;
    float agent_height = 2.0f;
    float max_climb = 0.4f;   // highest step an agent walks up
    float max_slope = 45.0f;  // degrees
    float cell_size = 0.25f;  // grows for large levels, so the grid stays within max_cells a side
    float cell_height = 0.1f;
    int max_cells = 1024;
};

class NavMesh {
  public:
    // No vertex may lie farther than this from the origin on any axis: beyond it the grid's cells
    // would be too coarse to walk on, and float precision gives out.
    static constexpr float max_coordinate = 10000.0f;

    // Triangles as vertex positions and index triples. Null with `error` set when nothing walkable
    // comes out of them.
    static std::unique_ptr<NavMesh> build(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                                          const NavMeshSettings& settings, std::string& error);
    // A mesh from the packed data of an earlier build (a cache file). The data is untrusted: every
    // count, index and range is checked before Detour reads it; null with `error` set when it fails.
    static std::unique_ptr<NavMesh> from_data(std::vector<unsigned char> data,
                                              const NavMeshSettings& settings, std::string& error);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    int polygon_count() const;
    // The packed data Detour reads, as built or loaded: what the cache keeps.
    const std::vector<unsigned char>& data() const { return data_; }
    const NavMeshSettings& settings() const { return settings_; }
    // The nearest point of the mesh within `extents` (half sizes of a box around `p`).
    std::optional<Vec3> nearest_point(const Vec3& p, const Vec3& extents = {2, 4, 2}) const;
    // The corners of the shortest path, `from` and the end included; empty when either end is off the
    // mesh. An unreachable `to` gives the path to the nearest reachable point.
    std::vector<Vec3> find_path(const Vec3& from, const Vec3& to) const;

    // Detour's objects, for the agents.
    struct Detail;
    Detail& detail() const { return *detail_; }

  private:
    NavMesh() = default;
    static std::unique_ptr<NavMesh> load(std::vector<unsigned char> data, const NavMeshSettings& settings,
                                         std::string& error);
    NavMeshSettings settings_;
    std::vector<unsigned char> data_;
    std::unique_ptr<Detail> detail_;
};

}  // namespace engine
