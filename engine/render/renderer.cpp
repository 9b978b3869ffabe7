#include "engine/render/renderer.h"

#include <GL/glew.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/ui_painter.h"
#include "engine/render/window.h"
#include "engine/ui/gui_pass.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

constexpr int kMaxLights = 8;

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_model;
uniform mat4 u_view_projection;
uniform mat3 u_normal_matrix;
out vec3 v_world;
out vec3 v_normal;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = u_normal_matrix * a_normal;
    gl_Position = u_view_projection * world;
}
)";

const char* kLitFragment = R"(#version 330 core
#define MAX_LIGHTS 8
in vec3 v_world;
in vec3 v_normal;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform vec3 u_ambient;
uniform int u_unlit;
uniform int u_light_count;
uniform int u_light_type[MAX_LIGHTS];      // 0 directional, 1 point, 2 spot
uniform vec3 u_light_position[MAX_LIGHTS];
uniform vec3 u_light_direction[MAX_LIGHTS];
uniform vec3 u_light_color[MAX_LIGHTS];    // colour times intensity
uniform float u_light_range[MAX_LIGHTS];
uniform float u_light_cos_half[MAX_LIGHTS];
out vec4 frag_color;
void main() {
    if (u_unlit != 0) {
        frag_color = vec4(u_color.rgb + u_emission, u_color.a);
        return;
    }
    vec3 n = normalize(v_normal);
    vec3 light = u_ambient;
    for (int i = 0; i < u_light_count; ++i) {
        vec3 to_light;
        float attenuation = 1.0;
        if (u_light_type[i] == 0) {
            to_light = -u_light_direction[i];
        } else {
            vec3 d = u_light_position[i] - v_world;
            float dist = length(d);
            to_light = dist > 0.0 ? d / dist : vec3(0.0, 1.0, 0.0);
            float fall = clamp(1.0 - dist / max(u_light_range[i], 0.0001), 0.0, 1.0);
            attenuation = fall * fall;
            if (u_light_type[i] == 2) {
                float c = dot(-to_light, u_light_direction[i]);
                attenuation *= smoothstep(u_light_cos_half[i], mix(u_light_cos_half[i], 1.0, 0.2), c);
            }
        }
        light += u_light_color[i] * max(dot(n, to_light), 0.0) * attenuation;
    }
    frag_color = vec4(u_color.rgb * light + u_emission, u_color.a);
}
)";

const char* kColorVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
uniform mat4 u_view_projection;
out vec4 v_color;
void main() {
    v_color = a_color;
    gl_Position = u_view_projection * vec4(a_position, 1.0);
}
)";

const char* kColorFragment = R"(#version 330 core
in vec4 v_color;
out vec4 frag_color;
void main() { frag_color = v_color; }
)";

GLuint compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader compile failed: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link_program(const char* vs, const char* fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader link failed: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

struct ColorVertex {
    Vec3 position;
    Color color;
};

}  // namespace

struct Renderer::Gpu {
    struct MeshBuffers {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
        uint64_t revision = 0;
        std::weak_ptr<Mesh> owner;
    };

    GLuint lit = 0, colored = 0;
    struct {
        GLint model, view_projection, normal_matrix, color, emission, ambient, unlit, light_count;
    } u{};
    // Per element: array elements need not have consecutive locations.
    struct LightSlots {
        GLint type, position, direction, color, range, cos_half;
    } light_slots[kMaxLights]{};
    GLint colored_view_projection = -1;
    GLuint color_vao = 0, color_vbo = 0;
    std::unordered_map<const Mesh*, MeshBuffers> meshes;
    std::vector<std::shared_ptr<Mesh>> rejected;  // reported once each

    bool init(std::string& error) {
        lit = link_program(kLitVertex, kLitFragment, error);
        if (!lit) return false;
        colored = link_program(kColorVertex, kColorFragment, error);
        if (!colored) return false;
        auto loc = [&](const char* n) { return glGetUniformLocation(lit, n); };
        u = {loc("u_model"),    loc("u_view_projection"), loc("u_normal_matrix"), loc("u_color"),
             loc("u_emission"), loc("u_ambient"),         loc("u_unlit"),         loc("u_light_count")};
        for (int i = 0; i < kMaxLights; ++i) {
            auto at = [&](const char* n) {
                return loc((std::string(n) + "[" + std::to_string(i) + "]").c_str());
            };
            light_slots[i] = {at("u_light_type"),  at("u_light_position"), at("u_light_direction"),
                              at("u_light_color"), at("u_light_range"),    at("u_light_cos_half")};
        }
        colored_view_projection = glGetUniformLocation(colored, "u_view_projection");
        glGenVertexArrays(1, &color_vao);
        glGenBuffers(1, &color_vbo);
        glBindVertexArray(color_vao);
        glBindBuffer(GL_ARRAY_BUFFER, color_vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                              reinterpret_cast<void*>(offsetof(ColorVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                              reinterpret_cast<void*>(offsetof(ColorVertex, color)));
        glBindVertexArray(0);
        return true;
    }

    ~Gpu() {
        for (auto& [_, b] : meshes) release(b);
        if (color_vbo) glDeleteBuffers(1, &color_vbo);
        if (color_vao) glDeleteVertexArrays(1, &color_vao);
        if (lit) glDeleteProgram(lit);
        if (colored) glDeleteProgram(colored);
    }

    static void release(MeshBuffers& b) {
        if (b.ibo) glDeleteBuffers(1, &b.ibo);
        if (b.vbo) glDeleteBuffers(1, &b.vbo);
        if (b.vao) glDeleteVertexArrays(1, &b.vao);
        b = {};
    }

    // The buffers of a mesh, uploaded on first use and again after the mesh changed. Null for a mesh
    // whose arrays do not fit together (reported once).
    const MeshBuffers* buffers(const std::shared_ptr<Mesh>& mesh) {
        auto it = meshes.find(mesh.get());
        if (it != meshes.end() && it->second.owner.lock() == mesh && it->second.revision == mesh->revision())
            return &it->second;
        if (std::find(rejected.begin(), rejected.end(), mesh) != rejected.end()) return nullptr;
        if (const std::string problem = mesh->validate(); !problem.empty()) {
            log_error("mesh '" + (mesh->asset_path.empty() ? mesh->name : mesh->asset_path) +
                      "' is not drawn: " + problem);
            rejected.push_back(mesh);
            return nullptr;
        }
        MeshBuffers& b = meshes[mesh.get()];
        release(b);
        std::vector<float> interleaved;
        interleaved.reserve(mesh->positions.size() * 8);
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
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)), mesh->indices.data(),
                     GL_STATIC_DRAW);
        const GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        glBindVertexArray(0);
        b.count = static_cast<GLsizei>(mesh->indices.size());
        b.revision = mesh->revision();
        b.owner = mesh;
        return &b;
    }

    // Drops the buffers of meshes nobody holds any more.
    void sweep() {
        for (auto it = meshes.begin(); it != meshes.end();)
            if (it->second.owner.expired()) {
                release(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        std::erase_if(rejected, [](const std::shared_ptr<Mesh>& m) { return m.use_count() == 1; });
    }

    void draw_colored(const std::vector<ColorVertex>& vertices, GLenum mode,
                      const glm::mat4& view_projection) {
        if (vertices.empty()) return;
        glUseProgram(colored);
        glUniformMatrix4fv(colored_view_projection, 1, GL_FALSE, &view_projection[0][0]);
        glBindVertexArray(color_vao);
        glBindBuffer(GL_ARRAY_BUFFER, color_vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ColorVertex)),
                     vertices.data(), GL_STREAM_DRAW);
        glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
        glBindVertexArray(0);
    }
};

Renderer::Renderer(Engine& engine) : engine_(engine) {}

Renderer::~Renderer() {
    detach();
}

void Renderer::attach(Window* window) {
    detach();
    window_ = window;
    auto gpu = std::make_unique<Gpu>();
    std::string error;
    if (!gpu->init(error)) {
        log_error("drawing is off: " + error);
        return;
    }
    gpu_ = std::move(gpu);
    ui_ = std::make_unique<UiPainter>();
}

void Renderer::detach() {
    // The context is still current here: the window detaches before it goes away.
    ui_.reset();
    gpu_.reset();
    window_ = nullptr;
}

void Renderer::collect_debug_lines(DebugDraw& out) const {
    engine_.visit_objects([&](SceneObject& o) {
        if (!o.active_in_hierarchy()) return true;
        // UI elements live in screen space; a marker at their transform would only clutter the origin.
        if (o.get_component<UIRect>()) return true;
        if (auto* r = o.get_component<MeshRenderer>(); r && r->is_live() && r->mesh) {
            const Bounds b = r->mesh->bounds();
            out.box(o.transform().local_to_world() *
                        glm::scale(glm::translate(glm::mat4(1), b.center()), b.size()),
                    Color{1, 1, 0, 1});
        }
        out.axes(o.transform(), 0.5f);
        return true;
    });
    for (const auto& hook : debug_drawers) {
        if (!hook) continue;
        // A faulty marker hook costs its own lines, not the frame.
        try {
            hook(out);
        } catch (const std::exception& e) {
            log_exception(std::string("debug view marker hook: ") + e.what());
        }
    }
}

void Renderer::draw() {
    if (!window_ || !gpu_) return;
    const Vec2 screen = window_->drawable_size();
    if (screen.x < 1 || screen.y < 1) return;
    draw_scene(screen);
    window_->begin_ui_frame();
    ui_->draw(engine_, screen, window_->ui_font());
    ui_->draw_labels(run_gui_pass(engine_, screen), window_->ui_font());
    if (debug_view) ui_->draw_debug_overlay(engine_, screen);
    window_->end_ui_frame();
    gpu_->sweep();
}

void Renderer::draw_scene(const Vec2& screen) {
    Gpu& g = *gpu_;
    glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    const std::vector<Camera*> cameras = Camera::all_in_depth_order();
    if (cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }

    struct LightData {
        int type;
        Vec3 position, direction, color;
        float range, cos_half;
    };
    std::vector<LightData> lights;
    for (Light* l : engine_.find_objects_of_type<Light>()) {
        if (!l->is_live() || lights.size() >= kMaxLights) continue;
        const float k = l->intensity;
        lights.push_back({static_cast<int>(l->type), l->transform().position(), l->transform().forward(),
                          Vec3{l->color.r * k, l->color.g * k, l->color.b * k}, l->range,
                          std::cos(glm::radians(std::clamp(l->spot_angle, 0.0f, 179.0f) * 0.5f))});
    }
    std::vector<MeshRenderer*> renderers;
    for (MeshRenderer* r : engine_.find_objects_of_type<MeshRenderer>())
        if (r->is_live() && r->mesh) renderers.push_back(r);
    std::vector<LineRenderer*> lines;
    for (LineRenderer* l : engine_.find_objects_of_type<LineRenderer>())
        if (l->is_live() && l->positions.size() >= 2) lines.push_back(l);
    DebugDraw debug;
    if (debug_view) collect_debug_lines(debug);

    const Material fallback;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    bool first = true;
    for (Camera* cam : cameras) {
        // The lowest camera clears to its background; the ones above draw over it.
        if (first) {
            glClearColor(cam->background.r, cam->background.g, cam->background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            first = false;
        } else {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        const glm::mat4 view = cam->view_matrix();
        const glm::mat4 vp = cam->projection_matrix(screen.x / screen.y) * view;

        glUseProgram(g.lit);
        glUniformMatrix4fv(g.u.view_projection, 1, GL_FALSE, &vp[0][0]);
        glUniform3f(g.u.ambient, ambient.r, ambient.g, ambient.b);
        glUniform1i(g.u.light_count, static_cast<GLint>(lights.size()));
        for (size_t i = 0; i < lights.size(); ++i) {
            const Gpu::LightSlots& slot = g.light_slots[i];
            glUniform1i(slot.type, lights[i].type);
            glUniform3fv(slot.position, 1, &lights[i].position.x);
            glUniform3fv(slot.direction, 1, &lights[i].direction.x);
            glUniform3fv(slot.color, 1, &lights[i].color.x);
            glUniform1f(slot.range, lights[i].range);
            glUniform1f(slot.cos_half, lights[i].cos_half);
        }
        const PhysicsWorld* physics = engine_.find_module<PhysicsWorld>();
        for (MeshRenderer* r : renderers) {
            const Gpu::MeshBuffers* b = g.buffers(r->mesh);
            if (!b) continue;
            const Material& m = r->drawn_material() ? *r->drawn_material() : fallback;
            glm::mat4 model = r->transform().local_to_world();
            if (physics) model = physics->interpolated(r->transform(), model);  // smooth between steps
            const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(model)));
            const Color c = m.color();
            const Color e = m.get_color("_EmissionColor");
            glUniformMatrix4fv(g.u.model, 1, GL_FALSE, &model[0][0]);
            glUniformMatrix3fv(g.u.normal_matrix, 1, GL_FALSE, &normal_matrix[0][0]);
            glUniform4f(g.u.color, c.r, c.g, c.b, c.a);
            glUniform3f(g.u.emission, e.r, e.g, e.b);
            glUniform1i(g.u.unlit, m.shader.rfind("Unlit", 0) == 0 ? 1 : 0);
            glBindVertexArray(b->vao);
            glDrawElements(GL_TRIANGLES, b->count, GL_UNSIGNED_INT, nullptr);
        }
        glBindVertexArray(0);

        // Line strips face the camera: each segment widens across the view direction.
        std::vector<ColorVertex> strip;
        const Vec3 eye = cam->transform().position();
        for (LineRenderer* l : lines) {
            std::vector<Vec3> pts = l->world_positions();
            if (l->loop) pts.push_back(pts.front());
            const float half = l->width * 0.5f;
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                const Vec3 a = pts[i], b = pts[i + 1];
                const Vec3 along = b - a;
                Vec3 side = glm::cross(along, eye - (a + b) * 0.5f);
                const float len = glm::length(side);
                if (len < 1e-9f) continue;
                side *= half / len;
                for (const Vec3& p : {a - side, a + side, b + side, a - side, b + side, b - side})
                    strip.push_back({p, l->color});
            }
        }
        g.draw_colored(strip, GL_TRIANGLES, vp);

        if (!debug.lines().empty()) {
            std::vector<ColorVertex> v;
            v.reserve(debug.lines().size() * 2);
            for (const DebugLine& d : debug.lines()) {
                v.push_back({d.a, d.color});
                v.push_back({d.b, d.color});
            }
            glDisable(GL_DEPTH_TEST);
            g.draw_colored(v, GL_LINES, vp);
            glEnable(GL_DEPTH_TEST);
        }
    }
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace engine
