#pragma once
// What the renderer keeps on the GPU between frames: the programs (one lit program per combination
// of a material's switches, built on first use), each mesh's buffers, the streamed vertex and
// instance buffers and the sun's shadow map. Lives while the window's drawing context does.
#include "engine/render/gl.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render_list.h"

namespace engine {

class Mesh;

inline constexpr int kMaxLights = 8;

struct ColorVertex {
    Vec3 position;
    Color color;
};

class GpuResources {
  public:
    struct MeshBuffers {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
        uint64_t revision = 0;
        std::weak_ptr<Mesh> owner;
    };

    // The switches of a lit program.
    struct Variant {
        bool unlit = false, flat = false, shadows = false, fog = false, lights = false, gloss = false;
        bool vertex_pattern = false;  // the pattern's average tone per vertex, not the pattern per pixel
        int pattern = 0;              // 0..5
        int key() const {
            return (unlit ? 1 : 0) | (flat ? 2 : 0) | (shadows ? 4 : 0) | (fog ? 8 : 0) | (lights ? 16 : 0) |
                   (gloss ? 32 : 0) | (pattern << 6) | (vertex_pattern ? 512 : 0);
        }
    };
    struct LitProgram {
        GLuint id = 0;
        struct {
            GLint view_projection, light_vp, color, emission, ambient_sky, ambient_ground, eye, pattern_color,
                pattern_scale, gloss, sun_direction, sun_color, shadow_strength, shadow_map, fog_color,
                fog_range, light_count;
        } u{};
        // Per element: array elements need not have consecutive locations.
        struct LightSlots {
            GLint type, position, direction, color, range, cos_half;
        } light_slots[kMaxLights]{};
        uint64_t frame_set = 0;  // the camera pass whose shared uniforms it holds
    };

    GpuResources() = default;
    GpuResources(const GpuResources&) = delete;
    GpuResources& operator=(const GpuResources&) = delete;
    ~GpuResources();

    // Builds the fixed programs, buffers and the shadow map; false with `error` when drawing cannot work.
    bool init(std::string& error);

    // The program of a variant, or null when it does not build (reported once).
    LitProgram* lit_program(const Variant& v);

    // The buffers of a mesh, uploaded on first use and again after the mesh changed. Null for a mesh
    // whose arrays do not fit together (reported once).
    const MeshBuffers* buffers(const std::shared_ptr<Mesh>& mesh);

    // Fills the instance buffer with one batch's instances.
    void upload_instances(const RenderList& list, const MeshBatch& b) const;

    // Streams the list's merged geometry, once per camera before its passes.
    void upload_merged(const RenderList& list);
    // Draws one batch, instanced or merged, with whatever program is bound.
    void draw_batch(const RenderList& list, const MeshBatch& b);

    void draw_colored(const std::vector<ColorVertex>& vertices, GLenum mode,
                      const glm::mat4& view_projection);
    void draw_quads(const std::vector<QuadVertex>& vertices, const glm::mat4& view_projection);
    // The sky's one triangle over the screen, with the sky program bound.
    void draw_screen_triangle();
    // A triangle of no area in the mesh layout, with whatever program and state are set: the driver
    // compiles its code for them now, and nothing shows.
    void draw_warm_triangle();

    // Drops the buffers of meshes nobody holds any more.
    void sweep();

    // A driver compiles code of its own for each program and state that a draw meets first (a
    // software rasteriser about a tenth of a second each), so a scene's first frame would pay for all
    // of them at once. A frame draws at most this many combinations it has not drawn before; a batch
    // that would meet another one waits for a later frame, so a scene's start shows its batches over
    // a few frames instead of stalling on one.
    static constexpr int kFirstDrawsPerFrame = 1;
    void begin_frame() { first_draws_left_ = kFirstDrawsPerFrame; }
    // True when `combination` (a program with its state and target) was drawn before, or may be
    // drawn for the first time in this frame (which counts it).
    bool may_draw(uint64_t combination);
    bool drawn(uint64_t combination) const { return drawn_.contains(combination); }

    // A shadow map of this many texels a side from now on; 0 drops it (no shadows).
    void set_shadow_size(int size);

    // An offscreen target of this size for a scene drawn below the window's resolution; its
    // framebuffer, made or resized on demand (0 when the driver refuses one: draw to the window).
    GLuint scene_target(int width, int height);
    // Stretches the scene target over the window's framebuffer.
    void present_scene(int window_width, int window_height);

    GLuint colored = 0, shadow = 0, sky = 0, quads = 0;
    GLint colored_view_projection = -1, shadow_light_vp = -1, quads_view_projection = -1;
    struct {
        GLint inverse_vp, eye, zenith, horizon, ground, sun_direction, sun_color;
    } s{};
    GLuint shadow_fbo = 0, shadow_tex = 0;
    int shadow_size = 1024;

  private:
    static void release(MeshBuffers& b);
    void create_merged_buffers();
    // The vertex layout every mesh draw shares: position, normal and uv at 0..2 from `vertices`, the
    // instance's matrices at 3..9 from `instances`.
    static void mesh_layout(GLuint vertices, GLuint instances);
    void create_shadow_map();
    // Streams vertices into `vbo` and draws them with `program`.
    static void stream_draw(GLuint program, GLint view_projection_slot, const glm::mat4& view_projection,
                            GLuint vao, GLuint vbo, const void* data, size_t bytes, GLenum mode,
                            GLsizei count);

    void release_scene_target();

    std::unordered_map<int, LitProgram> lit_;
    std::unordered_set<uint64_t> drawn_;  // combinations drawn at least once
    int first_draws_left_ = kFirstDrawsPerFrame;
    GLuint scene_fbo_ = 0, scene_color_ = 0, scene_depth_ = 0;
    int scene_width_ = 0, scene_height_ = 0;
    GLuint color_vao_ = 0, color_vbo_ = 0, quad_vao_ = 0, quad_vbo_ = 0, instance_vbo_ = 0, empty_vao_ = 0;
    // Merged geometry: world-space vertices drawn as one instance under the identity matrix.
    GLuint merged_vao_ = 0, merged_vbo_ = 0, merged_ibo_ = 0, identity_vbo_ = 0;
    GLuint warm_vao_ = 0, warm_vbo_ = 0, warm_ibo_ = 0;
    std::unordered_map<const Mesh*, MeshBuffers> meshes_;
    std::vector<std::shared_ptr<Mesh>> rejected_;  // reported once each
};

}  // namespace engine
