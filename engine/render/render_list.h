#pragma once
// What one camera's frame submits, worked out on the CPU: the mesh renderers inside the view grouped
// into instanced batches by mesh and material, the sun's shadow casters, and the particle and bar
// quads. The renderer uploads it; tests and the benchmark build it without a GPU.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace engine {

class Engine;
class Camera;
class Material;
class MeshRenderer;
class RenderSettings;

struct Frustum {
    Vec4 planes[6];  // inside where dot(plane.xyz, p) + plane.w >= 0
    static Frustum from(const glm::mat4& view_projection);
    bool intersects(const Vec3& center, const Vec3& half_extent) const;
};

// Per instance: the model matrix and the normal matrix's three columns.
struct InstanceData {
    float model[16];
    float normal[9];
};

// One draw: the instances of one mesh, or (merged) the triangles of several meshes under one
// material, already in world space.
struct MeshBatch {
    const Mesh* mesh = nullptr;      // null when merged
    std::shared_ptr<Mesh> mesh_ref;  // keeps the mesh alive until the upload
    const Material* material = nullptr;
    uint32_t first = 0;  // into RenderList::instances
    uint32_t count = 0;  // instances, or objects merged
    bool transparent = false;
    bool merged = false;
    uint32_t first_index = 0, index_count = 0;  // merged: into RenderList::merged_indices
};

// A vertex of merged geometry, laid out as a mesh's vertices are on the GPU.
struct MergedVertex {
    float position[3], normal[3], uv[2];
};

struct QuadVertex {
    Vec3 position;
    Color color;
    Vec2 uv;  // 0..1 over a soft particle; negative for a solid quad
};

struct RenderStats {
    int candidates = 0;  // live mesh renderers with a mesh
    int visible = 0;     // inside the camera's view
    int culled = 0;
    int batches = 0;
    int shadow_casters = 0;
    int shadow_batches = 0;
    int particles = 0;
    int bars = 0;

    RenderStats& operator+=(const RenderStats& o);
};

struct RenderList {
    std::vector<MeshBatch> batches;  // opaque first, then transparent
    std::vector<MeshBatch> shadow_batches;
    std::vector<InstanceData> instances;
    std::vector<MergedVertex> merged_vertices;  // of every merged batch, both passes
    std::vector<uint32_t> merged_indices;
    std::vector<const MeshRenderer*> drawn;  // the visible renderers, for inspection
    std::vector<QuadVertex> additive, alpha, bars;
    RenderStats stats;
    bool has_shadow = false;
    glm::mat4 view{1}, projection{1}, view_projection{1}, light_view_projection{1};
    Vec3 eye{0, 0, 0};
    Vec3 sun_direction{0, -1, 0};  // where the sun's light travels
    Color sun_color{0, 0, 0, 1};

    void clear();
};

// Builds `out` for `camera` on a screen of this aspect ratio; reuses out's storage.
class RenderListBuilder {
  public:
    void build(Engine& engine, const Camera& camera, float aspect, RenderList& out);

    int shadow_map_size = 1024;  // texels a side (the sun's view moves by whole texels); 0: no shadows

  private:
    struct Key {
        const Mesh* mesh;
        const Material* material;
        bool operator==(const Key& o) const { return mesh == o.mesh && material == o.material; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.mesh) * 31 ^ std::hash<const void*>()(k.material);
        }
    };
    struct Pending {
        std::shared_ptr<Mesh> mesh;
        const Material* material;
        bool transparent;
        bool mergeable;  // its mesh's arrays fit together
        std::vector<InstanceData> items;
    };
    struct CachedBounds {
        uint64_t revision;
        size_t vertices;
        Bounds bounds;
        bool valid;
    };
    const CachedBounds& mesh_info(const Mesh& mesh);
    // The first material this frame that draws the same as `m` (renderers with their own copy of a
    // material, an enemy's parts say, then share one batch).
    const Material* look_of(const Material* m);
    // The mesh renderers in view or casting into the sun's view, grouped into batches.
    void gather_meshes(Engine& engine, const Frustum& view, const Frustum& shadow_view, RenderList& out);
    // Turns the groups into batches: per material (per pass, for the shadow casters) one draw, the
    // instances of a single mesh instanced, several meshes merged.
    void flush(std::vector<Pending>& groups, std::unordered_map<Key, size_t, KeyHash>& index,
               std::vector<MeshBatch>& batches, RenderList& out, bool sort_transparent, bool by_material);
    static void merge(const std::vector<const Pending*>& parts, MeshBatch& batch, RenderList& out);

    std::unordered_map<const Mesh*, CachedBounds> bounds_;
    std::unordered_map<const Material*, const Material*> looks_;
    std::vector<const Material*> distinct_looks_;
    std::vector<Pending> groups_, shadow_groups_;
    std::unordered_map<Key, size_t, KeyHash> index_, shadow_index_;
};

}  // namespace engine
