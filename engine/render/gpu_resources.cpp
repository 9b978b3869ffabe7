/*
 * Builds and owns the GL objects behind drawing. init() makes the fixed programs, the vertex
 * arrays, the streamed buffers and the shadow map, and has to succeed before the rest is used. Lit
 * programs and mesh buffers are made later, on first request, and cached with their failures, so a
 * bad shader or mesh costs one attempt and one log line. For each batch, draw_batch() looks up the
 * mesh's buffers and refills the one instance buffer that the vertex arrays of these meshes refer
 * to; merged batches read geometry streamed earlier by upload_merged(). Everything here needs the
 * GL context to be current, the destructor included.
 */
#include "engine/render/gpu_resources.h"

#include <algorithm>
#include <cstddef>

#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/shader_program.h"
#include "engine/render/shader_text.h"

namespace engine {

namespace {

// The variant's switches, in front of both of its shaders.
std::string lit_switches(const GpuResources::Variant& v) {
    // A switch that is off is still defined, as 0: fog alone gives "#define FOG 1" and 0 for the
    // other flags.
    auto flag = [](const char* name, bool on) {
        return std::string("#define ") + name + (on ? " 1\n" : " 0\n");
    };
    return flag("UNLIT", v.unlit) + flag("FLAT", v.flat) + flag("SHADOWS", v.shadows) + flag("FOG", v.fog) +
           flag("LIGHTS", v.lights) + flag("GLOSS", v.gloss) + flag("VERTEX_PATTERN", v.vertex_pattern) +
           "#define PATTERN " + std::to_string(v.pattern) + "\n";
}

// The lit shaders with the variant's switches in front of them: compiled once per combination, so
// that a software rasteriser runs only the code a material uses.
std::string lit_fragment_source(const GpuResources::Variant& v) {
    return shader_source(
        kShaderDialect, ShaderStage::fragment,
        {lit_switches(v), shader_text::noise, shader_text::surface, shader_text::lit_fragment});
}

std::string lit_vertex_source(const GpuResources::Variant& v) {
    // Only a pattern evaluated per vertex needs the noise and surface code in the vertex shader;
    // other variants compile without it.
    if (!v.vertex_pattern)
        return shader_source(kShaderDialect, ShaderStage::vertex, {lit_switches(v), shader_text::lit_vertex});
    return shader_source(
        kShaderDialect, ShaderStage::vertex,
        {lit_switches(v), shader_text::noise, shader_text::surface, shader_text::lit_vertex});
}

std::string vertex_source(const char* body) {
    return shader_source(kShaderDialect, ShaderStage::vertex, {body});
}

}  // namespace

// Returns at the first program that fails. Those already linked stay in their members, where the
// destructor finds and deletes them.
bool GpuResources::init(std::string& error) {
    // The plain variant must build: a driver that cannot compile it cannot draw the scene.
    const GLuint probe = link_program(lit_vertex_source(Variant{}), lit_fragment_source(Variant{}), error);
    // The probe only proves that the plain variant links. It is deleted again, and lit_program()
    // builds its own copy when a material asks for it.
    if (!probe) return false;
    glDeleteProgram(probe);
    colored = link_bodies(shader_text::color_vertex, shader_text::color_fragment, error);
    if (!colored) return false;
    shadow = link_bodies(shader_text::shadow_vertex, shader_text::shadow_fragment, error);
    if (!shadow) return false;
    sky = link_program(
        vertex_source(shader_text::sky_vertex),
        shader_source(kShaderDialect, ShaderStage::fragment, {shader_text::noise, shader_text::sky_fragment}),
        error);
    if (!sky) return false;
    quads = link_bodies(shader_text::quad_vertex, shader_text::quad_fragment, error);
    if (!quads) return false;
    auto sl = [&](const char* n) { return glGetUniformLocation(sky, n); };
    // Filled by position: the names must stay in the order in which the header declares the fields
    // of s, or a value would go to the wrong uniform.
    s = {sl("u_inverse_vp"), sl("u_eye"),           sl("u_zenith"),   sl("u_horizon"),
         sl("u_ground"),     sl("u_sun_direction"), sl("u_sun_color")};  // every one is used
    colored_view_projection = glGetUniformLocation(colored, "u_view_projection");
    shadow_light_vp = glGetUniformLocation(shadow, "u_light_vp");
    quads_view_projection = glGetUniformLocation(quads, "u_view_projection");
    glGenVertexArrays(1, &color_vao_);
    glGenBuffers(1, &color_vbo_);
    glBindVertexArray(color_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, color_vbo_);
    // The vertex array records the attribute setup together with the buffer bound at the time of
    // glVertexAttribPointer. Both therefore have to be bound before these calls, and drawing later
    // needs only the vertex array for its layout.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<void*>(offsetof(ColorVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<void*>(offsetof(ColorVertex, color)));
    glGenVertexArrays(1, &quad_vao_);
    glGenBuffers(1, &quad_vbo_);
    glBindVertexArray(quad_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, quad_vbo_);
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, position)));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
    // Core-profile OpenGL draws nothing without a vertex array bound, even when the shader reads
    // no attributes, so the screen triangle gets one with nothing in it.
    glGenVertexArrays(1, &empty_vao_);
    glBindVertexArray(0);
    // Has to exist before the first call of buffers(), which writes this buffer's name into each
    // mesh's vertex array.
    glGenBuffers(1, &instance_vbo_);
    create_merged_buffers();
    create_shadow_map();
    return true;
}

void GpuResources::create_shadow_map() {
    glGenTextures(1, &shadow_tex);
    glBindTexture(GL_TEXTURE_2D, shadow_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadow_size, shadow_size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);  // the one type OpenGL ES 3.0 takes for a 24-bit depth
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling now returns the result of a depth comparison instead of the stored depth: 1 where
    // the reference is less than or equal to the texel, 0 where it is greater. The shader has to
    // read it through a shadow sampler.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &shadow_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex, 0);
    // Depth only; glDrawBuffers is in OpenGL ES 3.0 as well, glDrawBuffer is not.
    const GLenum no_colour = GL_NONE;
    glDrawBuffers(1, &no_colour);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        // Drawing goes on without shadows.
        log_warning("the shadow map cannot be drawn to; shadows are off");
        // Only the framebuffer goes. The texture stays, and because of it set_shadow_size() with
        // the same size returns early instead of trying and warning again; another size does try
        // again.
        glDeleteFramebuffers(1, &shadow_fbo);
        shadow_fbo = 0;
    }
}

void GpuResources::set_shadow_size(int size) {
    // Nothing to do when the size is unchanged and its texture exists, or when shadows are already
    // off. Going from 1024 to 2048 passes this test, deletes both objects and makes new ones.
    if (size == shadow_size && (size == 0 || shadow_tex)) return;
    if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
    if (shadow_tex) glDeleteTextures(1, &shadow_tex);
    // Zeroed names keep the destructor from deleting them a second time when size is 0 and nothing
    // replaces them.
    shadow_fbo = shadow_tex = 0;
    shadow_size = size;
    if (size > 0) create_shadow_map();
}

GLuint GpuResources::scene_target(int width, int height) {
    // The target is kept while the size stays the same; a change in either dimension rebuilds the
    // framebuffer and both renderbuffers.
    if (scene_fbo_ && width == scene_width_ && height == scene_height_) return scene_fbo_;
    release_scene_target();
    glGenFramebuffers(1, &scene_fbo_);
    glGenRenderbuffers(1, &scene_color_);
    glGenRenderbuffers(1, &scene_depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, scene_color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, scene_depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scene_color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scene_depth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        log_warning("the scene cannot be drawn below the window's resolution; drawing at full size");
        release_scene_target();
        return 0;
    }
    // Recorded only once the framebuffer is known to be complete, so the size always belongs to a
    // target that can be used.
    scene_width_ = width;
    scene_height_ = height;
    return scene_fbo_;
}

void GpuResources::present_scene(int window_width, int window_height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Colour only: GL allows linear filtering in a blit just for colour, and the window does not
    // need the scene's depth. A 960x540 target on a 1920x1080 window is doubled in each direction.
    glBlitFramebuffer(0, 0, scene_width_, scene_height_, 0, 0, window_width, window_height,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GpuResources::release_scene_target() {
    if (scene_fbo_) glDeleteFramebuffers(1, &scene_fbo_);
    for (GLuint* rb : {&scene_color_, &scene_depth_})
        if (*rb) glDeleteRenderbuffers(1, rb);
    // Back to the state before the first scene_target() call, so calling this again deletes
    // nothing and the next request builds anew.
    scene_fbo_ = scene_color_ = scene_depth_ = 0;
    scene_width_ = scene_height_ = 0;
}

GpuResources::~GpuResources() {
    release_scene_target();
    for (auto& [_, b] : meshes_) release(b);
    if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
    if (shadow_tex) glDeleteTextures(1, &shadow_tex);
    for (GLuint b : {color_vbo_, quad_vbo_, instance_vbo_, merged_vbo_, merged_ibo_, identity_vbo_, warm_vbo_,
                     warm_ibo_})
        if (b) glDeleteBuffers(1, &b);
    for (GLuint a : {color_vao_, quad_vao_, empty_vao_, merged_vao_, warm_vao_})
        if (a) glDeleteVertexArrays(1, &a);
    // Variants that failed to build are in the map too, with id 0.
    for (auto& [_, p] : lit_)
        if (p.id) glDeleteProgram(p.id);
    for (GLuint p : {colored, shadow, sky, quads})
        if (p) glDeleteProgram(p);
}

// The entry is made before the build is tried, so a failed variant stays in the map with id 0 and
// later calls return null without compiling or logging again. Nothing erases entries, and an
// unordered_map does not move its elements when it grows, so a returned pointer stays valid as
// long as this object.
GpuResources::LitProgram* GpuResources::lit_program(const Variant& v) {
    auto [it, fresh] = lit_.try_emplace(v.key());
    LitProgram& p = it->second;
    if (!fresh) return p.id ? &p : nullptr;
    std::string error;
    p.id = link_program(lit_vertex_source(v), lit_fragment_source(v), error);
    if (!p.id) {
        log_error("a material's shader variant is not drawn: " + error);
        return nullptr;
    }
    auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    // By position again: this list has to follow the field order of LitProgram::u. A uniform the
    // variant's compiler dropped gets -1, which the glUniform calls ignore.
    p.u = {loc("u_view_projection"), loc("u_light_vp"),       loc("u_color"),         loc("u_emission"),
           loc("u_ambient_sky"),     loc("u_ambient_ground"), loc("u_eye"),           loc("u_pattern_color"),
           loc("u_pattern_scale"),   loc("u_gloss"),          loc("u_sun_direction"), loc("u_sun_color"),
           loc("u_shadow_strength"), loc("u_shadow_map"),     loc("u_fog_color"),     loc("u_fog_range"),
           loc("u_light_count")};
    for (int i = 0; i < kMaxLights; ++i) {
        auto at = [&](const char* n) {
            // Asks for each element by its full name, such as "u_light_type[2]" for the third
            // light.
            return loc((std::string(n) + "[" + std::to_string(i) + "]").c_str());
        };
        p.light_slots[i] = {at("u_light_type"),  at("u_light_position"), at("u_light_direction"),
                            at("u_light_color"), at("u_light_range"),    at("u_light_cos_half")};
    }
    return &p;
}

// Deletes what exists and resets the entry, owner and revision included, so the slot can be filled
// again. A new entry holds only zeros and passes through untouched.
void GpuResources::release(MeshBuffers& b) {
    if (b.ibo) glDeleteBuffers(1, &b.ibo);
    if (b.vbo) glDeleteBuffers(1, &b.vbo);
    if (b.vao) glDeleteVertexArrays(1, &b.vao);
    b = {};
}

const GpuResources::MeshBuffers* GpuResources::buffers(const std::shared_ptr<Mesh>& mesh) {
    auto it = meshes_.find(mesh.get());
    // The key is a bare address, which a new mesh can take over after an old one was destroyed.
    // Comparing the locked owner with the mesh catches that, and the revision catches a mesh
    // changed since its upload; either way the buffers are rebuilt below.
    if (it != meshes_.end() && it->second.owner.lock() == mesh && it->second.revision == mesh->revision())
        return &it->second;
    // A rejected mesh is not validated again while it is on this list. The list holds a strong
    // reference, so the address cannot pass to another mesh in the meantime.
    if (std::find(rejected_.begin(), rejected_.end(), mesh) != rejected_.end()) return nullptr;
    if (const std::string problem = mesh->validate(); !problem.empty()) {
        log_error("mesh '" + (mesh->asset_path.empty() ? mesh->name : mesh->asset_path) +
                  "' is not drawn: " + problem);
        rejected_.push_back(mesh);
        return nullptr;
    }
    MeshBuffers& b = meshes_[mesh.get()];
    release(b);
    std::vector<float> interleaved;
    interleaved.reserve(mesh->positions.size() * 8);
    // Normals and uvs are read at the position's index, so both arrays must be at least as long as
    // positions; validate() has to come first. The eight floats per vertex must match
    // MergedVertex, whose stride and offsets mesh_layout() uses for these buffers too.
    for (size_t i = 0; i < mesh->positions.size(); ++i) {
        const Vec3& p = mesh->positions[i];
        const Vec3& n = mesh->normals[i];
        const Vec2& t = mesh->uvs[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
    }
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    // The index buffer binding is part of the vertex array's state. Bound here while b.vao is
    // bound, it comes back with the vertex array in draw_batch().
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    mesh_layout(b.vbo, instance_vbo_);
    glBindVertexArray(0);
    b.count = static_cast<GLsizei>(mesh->indices.size());
    b.revision = mesh->revision();
    b.owner = mesh;
    return &b;
}

// Each batch gets the buffer to itself from its start, so the attribute layout never changes between
// draws: a software driver rebuilds its vertex code when it does.
void GpuResources::upload_instances(const RenderList& list, const MeshBatch& b) const {
    // glBufferData gives the same buffer name new storage, so the vertex arrays that refer to it
    // need no change, and draws already issued keep the data they were given.
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.count * sizeof(InstanceData)),
                 list.instances.data() + b.first, GL_STREAM_DRAW);
}

// Writes into whichever vertex array is bound, so the caller binds its own first. The index buffer
// is left to the caller as well.
void GpuResources::mesh_layout(GLuint vertices, GLuint instances) {
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    const GLsizei stride = sizeof(MergedVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MergedVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MergedVertex, uv)));
    // Per-instance matrices come from the shared instance buffer, refilled for every batch.
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    for (GLuint i = 3; i <= 9; ++i) {
        glEnableVertexAttribArray(i);
        // A divisor of 1 moves these attributes on once per instance rather than once per vertex.
        glVertexAttribDivisor(i, 1);
    }
    const GLsizei istride = sizeof(InstanceData);
    // A matrix attribute takes one location per column. The model's four columns of 16 bytes sit
    // at 3..6: k = 2 is location 5, 32 bytes into model.
    for (GLuint k = 0; k < 4; ++k)
        glVertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, istride,
                              reinterpret_cast<void*>(offsetof(InstanceData, model) + k * 16));
    // The normal matrix has three tightly packed columns of 12 bytes at 7..9: k = 2 is location 9,
    // 24 bytes into normal.
    for (GLuint k = 0; k < 3; ++k)
        glVertexAttribPointer(7 + k, 3, GL_FLOAT, GL_FALSE, istride,
                              reinterpret_cast<void*>(offsetof(InstanceData, normal) + k * 12));
}

void GpuResources::create_merged_buffers() {
    InstanceData identity{};
    // Steps along the diagonals: elements 0, 5, 10 and 15 of the 4x4 matrix, and 0, 4 and 8 of the
    // 3x3 one below.
    for (int i = 0; i < 4; ++i) identity.model[i * 5] = 1;
    for (int i = 0; i < 3; ++i) identity.normal[i * 4] = 1;
    glGenBuffers(1, &identity_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, identity_vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof identity, &identity, GL_STATIC_DRAW);
    glGenVertexArrays(1, &merged_vao_);
    glGenBuffers(1, &merged_vbo_);
    glGenBuffers(1, &merged_ibo_);
    glBindVertexArray(merged_vao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, merged_ibo_);
    // Reads the identity buffer instead of the shared instance buffer, so refilling that one for a
    // batch never disturbs merged geometry.
    mesh_layout(merged_vbo_, identity_vbo_);
    // Three vertices at one point, in the same layout, for drawing a combination ahead of its use.
    const MergedVertex point[3]{};
    const uint32_t corners[3]{0, 1, 2};
    glGenVertexArrays(1, &warm_vao_);
    glGenBuffers(1, &warm_vbo_);
    glGenBuffers(1, &warm_ibo_);
    glBindVertexArray(warm_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, warm_vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof point, point, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, warm_ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    mesh_layout(warm_vbo_, identity_vbo_);
    glBindVertexArray(0);
}

void GpuResources::draw_warm_triangle() {
    glBindVertexArray(warm_vao_);
    glDrawElementsInstanced(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr, 1);
    glBindVertexArray(0);
}

void GpuResources::upload_merged(const RenderList& list) {
    if (list.merged_indices.empty()) return;
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, merged_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.merged_vertices.size() * sizeof(MergedVertex)),
                 list.merged_vertices.data(), GL_STREAM_DRAW);
    // Binding the vertex array also brings back merged_ibo_ as the element buffer, which the next
    // call fills. Without it, the indices would have no buffer to go to.
    glBindVertexArray(merged_vao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.merged_indices.size() * sizeof(uint32_t)),
                 list.merged_indices.data(), GL_STREAM_DRAW);
    glBindVertexArray(0);
}

// A merged batch relies on upload_merged() having run for the same list. The vertex array stays
// bound afterwards, so code that sets up other buffers has to bind its own or 0 first.
void GpuResources::draw_batch(const RenderList& list, const MeshBatch& b) {
    if (b.merged) {
        glBindVertexArray(merged_vao_);
        // With a buffer bound, the pointer argument is a byte offset into the indices: first_index
        // 300 becomes 1200. The single instance takes the identity matrices.
        glDrawElementsInstanced(
            GL_TRIANGLES, static_cast<GLsizei>(b.index_count), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<uintptr_t>(b.first_index) * sizeof(uint32_t)), 1);
        return;
    }
    // May upload the mesh now. A rejected mesh gives null and its batch is skipped.
    const MeshBuffers* mb = buffers(b.mesh_ref);
    if (!mb) return;
    glBindVertexArray(mb->vao);
    upload_instances(list, b);
    glDrawElementsInstanced(GL_TRIANGLES, mb->count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.count));
}

// A true answer for a new combination uses up the frame's allowance and marks it as drawn, so the
// caller should ask only when it will draw. With one first draw per frame, new combinations A and
// B get true and false; B gets its turn after the next begin_frame().
bool GpuResources::may_draw(uint64_t combination) {
    if (drawn_.contains(combination)) return true;
    if (first_draws_left_ <= 0) return false;
    --first_draws_left_;
    drawn_.insert(combination);
    return true;
}

void GpuResources::sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();)
        if (it->second.owner.expired()) {
            release(it->second);
            // erase() returns the next entry, so the loop advances by itself only when it keeps
            // one.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    // These are strong references and never expire by themselves. A count of 1 means that only
    // this list still holds the mesh.
    std::erase_if(rejected_, [](const std::shared_ptr<Mesh>& m) { return m.use_count() == 1; });
}

void GpuResources::stream_draw(GLuint program, GLint view_projection_slot, const glm::mat4& view_projection,
                               GLuint vao, GLuint vbo, const void* data, size_t bytes, GLenum mode,
                               GLsizei count) {
    // glUniform calls act on the program in use, so this comes before the matrix. glm stores
    // columns first, as GL expects, hence no transpose.
    glUseProgram(program);
    glUniformMatrix4fv(view_projection_slot, 1, GL_FALSE, &view_projection[0][0]);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Replaces the whole buffer on each call, so drawing always starts at vertex 0. bytes and
    // count must describe the same vertices.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
    glDrawArrays(mode, 0, count);
    glBindVertexArray(0);
}

void GpuResources::draw_colored(const std::vector<ColorVertex>& vertices, GLenum mode,
                                const glm::mat4& view_projection) {
    if (vertices.empty()) return;
    stream_draw(colored, colored_view_projection, view_projection, color_vao_, color_vbo_, vertices.data(),
                vertices.size() * sizeof(ColorVertex), mode, static_cast<GLsizei>(vertices.size()));
}

void GpuResources::draw_quads(const std::vector<QuadVertex>& vertices, const glm::mat4& view_projection) {
    if (vertices.empty()) return;
    stream_draw(quads, quads_view_projection, view_projection, quad_vao_, quad_vbo_, vertices.data(),
                vertices.size() * sizeof(QuadVertex), GL_TRIANGLES, static_cast<GLsizei>(vertices.size()));
}

// No attributes are enabled, so the bound program has to place the three corners itself.
void GpuResources::draw_screen_triangle() {
    glBindVertexArray(empty_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

}  // namespace engine
