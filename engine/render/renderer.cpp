/*
 * Draws the scene camera by camera through OpenGL, then the UI on top. attach() builds the GPU
 * objects for a window, draw() renders one frame, and detach() frees them. For each camera the
 * builder refills one shared RenderList; its shadow batches go into a depth map first, then come
 * solid batches, sky, transparent batches, lines, bars and particles. Mesh buffers and lit shader
 * variants are made when a batch first needs them and cached in Gpu. GL state such as the depth
 * mask and blend function carries over between these steps, so their order matters.
 */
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
#include "engine/render/particles.h"
#include "engine/render/render_settings.h"
#include "engine/render/ui_painter.h"
#include "engine/render/window.h"
#include "engine/ui/gui_pass.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

// Must equal MAX_LIGHTS in kLitFragment: it caps the lights draw_scene() gathers and sizes the
// uniform slots looked up per program, while the shader sizes its arrays by its own number.
constexpr int kMaxLights = 8;

// Locations 3 to 9 advance once per instance and must match the attribute setup in Gpu::buffers().
// The matrices arrive as columns because a vertex attribute holds at most four floats. v_normal is
// left unnormalised, since interpolation would change its length anyway; the fragment shader
// normalises it.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec3 i_normal0;
layout(location = 8) in vec3 i_normal1;
layout(location = 9) in vec3 i_normal2;
uniform mat4 u_view_projection;
uniform mat4 u_light_vp;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_light;
void main() {
    vec4 world = mat4(i_model0, i_model1, i_model2, i_model3) * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = mat3(i_normal0, i_normal1, i_normal2) * a_normal;
    v_light = u_light_vp * world;
    gl_Position = u_view_projection * world;
}
)";

// Value noise for the patterns and the sky, put in front of the fragment shaders that use it.
const char* kNoise = R"(
float hash(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x), f.y);
}
)";

// Compiled once per combination of the switches in front of it (see lit_source()), so that a
// software rasteriser runs only the code a material uses.
const char* kLitFragment = R"(
#define MAX_LIGHTS 8
in vec3 v_world;
in vec3 v_normal;
in vec4 v_light;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
uniform vec3 u_eye;
// UNLIT, FLAT, PATTERN (0 plain, 1 mottled, 2 tiles, 3 windows, 4 stripes, 5 panels), SHADOWS, FOG,
// LIGHTS and GLOSS come from the switches.
uniform vec3 u_pattern_color;
uniform float u_pattern_scale;
uniform float u_gloss;
uniform vec3 u_sun_direction;   // where the sunlight travels
uniform vec3 u_sun_color;       // colour times intensity; black without a sun
uniform float u_shadow_strength;
uniform sampler2DShadow u_shadow_map;
uniform vec3 u_fog_color;
uniform vec2 u_fog_range;
uniform int u_light_count;
uniform int u_light_type[MAX_LIGHTS];      // 1 point, 2 spot
uniform vec3 u_light_position[MAX_LIGHTS];
uniform vec3 u_light_direction[MAX_LIGHTS];
uniform vec3 u_light_color[MAX_LIGHTS];    // colour times intensity
uniform float u_light_range[MAX_LIGHTS];
uniform float u_light_cos_half[MAX_LIGHTS];
out vec4 frag_color;

// The material's pattern in world space, projected on the face's main plane.
vec3 patterned(vec3 base, vec3 n, out vec3 glow) {
    glow = vec3(0.0);
    if (PATTERN == 0) return base;
    vec3 an = abs(n);
    bool top = an.y > max(an.x, an.z);
    vec2 uv = (top ? v_world.xz : (an.x > an.z ? v_world.zy : v_world.xy)) * u_pattern_scale;
    if (PATTERN == 1) {
        float v = noise(uv * 0.35) * 0.62 + noise(uv * 1.9) * 0.38;
        vec3 c = mix(base, u_pattern_color, smoothstep(0.2, 0.85, v));
        // Blades and grit up close, faded out with distance before they would shimmer.
        float near = clamp(1.0 - length(v_world - u_eye) / 45.0, 0.0, 1.0);
        return c * (1.0 + (hash(floor(v_world.xz * 10.0)) - 0.5) * 0.2 * near);
    }
    vec2 id = floor(uv), f = fract(uv);
    if (PATTERN == 2) {
        float edge = max(abs(f.x - 0.5), abs(f.y - 0.5));
        vec3 c = base * (0.88 + 0.24 * hash(id)) * (0.92 + 0.16 * noise(uv * 6.0));
        return mix(c, u_pattern_color, smoothstep(0.46, 0.49, edge));
    }
    if (PATTERN == 3) {
        if (top) return base * 0.75;
        float win = step(0.22, f.x) * step(f.x, 0.78) * step(0.28, f.y) * step(f.y, 0.82);
        float lit = step(0.55, hash(id + 7.0));
        vec3 c = base * (0.92 + 0.12 * noise(uv * 3.0));
        glow = win * lit * u_pattern_color * (0.6 + 0.4 * hash(id + 3.0));
        return mix(c, c * 0.25, win);
    }
    if (PATTERN == 4) {
        float s = step(0.5, fract((uv.x + uv.y) * 0.5));
        return mix(base, u_pattern_color, s);
    }
    float line = max(step(0.96, f.x), step(0.96, f.y));
    return mix(base, u_pattern_color, line * 0.8);
}

float sun_visibility(vec3 n) {
    if (SHADOWS == 0) return 1.0;
    vec3 p = v_light.xyz / v_light.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0008 + 0.0025 * (1.0 - clamp(dot(n, -u_sun_direction), 0.0, 1.0));
    // One lookup: the depth texture's linear filter already blends four comparisons.
    float s = texture(u_shadow_map, vec3(p.xy, p.z - bias));
    return mix(1.0 - u_shadow_strength, 1.0, s);
}

void main() {
    vec3 to_eye = normalize(u_eye - v_world);
    #if FLAT
    vec3 n = cross(dFdx(v_world), dFdy(v_world));
#else
    vec3 n = v_normal;
#endif
    n = length(n) > 0.0 ? normalize(n) : vec3(0.0, 1.0, 0.0);
    if (dot(n, to_eye) < 0.0) n = -n;  // open meshes and quads light from either side
    vec3 glow;
    vec3 base = patterned(u_color.rgb, n, glow);
    vec3 color;
    if (UNLIT != 0) {
        color = base + u_emission;
    } else {
        vec3 light = mix(u_ambient_ground, u_ambient_sky, n.y * 0.5 + 0.5);
        float vis = sun_visibility(n);
        float ndl = max(dot(n, -u_sun_direction), 0.0);
        light += u_sun_color * ndl * vis;
        vec3 specular = vec3(0.0);
        if (GLOSS != 0) {
            vec3 h = normalize(to_eye - u_sun_direction);
            specular = u_sun_color * pow(max(dot(n, h), 0.0), 48.0) * u_gloss * vis * step(0.0, ndl);
        }
        for (int i = 0; i < (LIGHTS != 0 ? u_light_count : 0); ++i) {
            vec3 d = u_light_position[i] - v_world;
            float dist = length(d);
            vec3 to_light = dist > 0.0 ? d / dist : vec3(0.0, 1.0, 0.0);
            float fall = clamp(1.0 - dist / max(u_light_range[i], 0.0001), 0.0, 1.0);
            float attenuation = fall * fall;
            if (u_light_type[i] == 2) {
                float c = dot(-to_light, u_light_direction[i]);
                attenuation *= smoothstep(u_light_cos_half[i], mix(u_light_cos_half[i], 1.0, 0.2), c);
            }
            light += u_light_color[i] * max(dot(n, to_light), 0.0) * attenuation;
        }
        color = base * light + specular + u_emission + glow;
    }
    if (FOG != 0) {
        float d = length(v_world - u_eye);
        float f = clamp((d - u_fog_range.x) / max(u_fog_range.y - u_fog_range.x, 0.001), 0.0, 1.0);
        // Glowing parts keep some of their light through the haze.
        color = mix(color, u_fog_color, f * f * (3.0 - 2.0 * f) * (u_emission == vec3(0.0) ? 1.0 : 0.6));
    }
    color += (hash(gl_FragCoord.xy + 17.0) - 0.5) / 255.0;  // no banding in the fog's long gradients
    frag_color = vec4(color, u_color.a);
}
)";

// Reads the model matrix from the same locations as kLitVertex, so a mesh's one vertex array
// serves both the shadow pass and the lit pass.
const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
uniform mat4 u_light_vp;
void main() {
    gl_Position = u_light_vp * mat4(i_model0, i_model1, i_model2, i_model3) * vec4(a_position, 1.0);
}
)";

// Writes no colour because the shadow framebuffer has only a depth attachment; the rasteriser
// stores the depth by itself.
const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// One oversized triangle covers the screen without a vertex buffer: vertex ids 0, 1 and 2 give
// (-1,-1), (3,-1) and (-1,3). With z and w both 1 it lands on the far depth, so under GL_LEQUAL it
// fills just the pixels still holding the cleared value.
const char* kSkyVertex = R"(#version 330 core
uniform mat4 u_inverse_vp;
uniform vec3 u_eye;
out vec3 v_dir;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    // Points of the far plane are affine in the screen position, so the direction interpolates.
    vec4 far = u_inverse_vp * vec4(p, 1.0, 1.0);
    v_dir = far.xyz / far.w - u_eye;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Has no #version line because init() puts that and kNoise in front. Below the horizon the ground
// colour is reached at y = -1/6. The 0.12 added to y keeps the cloud coordinates finite near the
// horizon. The sun's disc fades in between cosines 0.9993 and 0.9997, roughly 2.1 to 1.4 degrees
// from its centre, and the s4 product is a wide glow of s to the 12th power.
const char* kSkyFragment = R"(
in vec3 v_dir;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_sun_direction;
uniform vec3 u_sun_color;
out vec4 frag_color;
void main() {
    vec3 dir = normalize(v_dir);
    float y = dir.y;
    vec3 c = y >= 0.0 ? mix(u_horizon, u_zenith, sqrt(y)) : mix(u_horizon, u_ground, clamp(-y * 6.0, 0.0, 1.0));
    if (y > 0.0) {
        // Streaks of cloud, flattened towards the horizon.
        vec2 uv = dir.xz / (y + 0.12);
        float cl = noise(uv * vec2(0.9, 2.2));
        c = mix(c, u_horizon * 1.08 + vec3(0.05), smoothstep(0.6, 0.9, cl) * 0.4 * clamp(y * 4.0, 0.0, 1.0));
    }
    float s = max(dot(dir, -u_sun_direction), 0.0);
    float s4 = s * s;
    s4 *= s4;
    c += u_sun_color * (smoothstep(0.9993, 0.9997, s) * 1.5 + s4 * s4 * s4 * 0.18);
    c += (hash(gl_FragCoord.xy) - 0.5) / 255.0;  // no banding in the long gradient
    frag_color = vec4(c, 1.0);
}
)";

// Positions are already in world space, so one draw call can hold quads from many sources and
// needs no model matrix. The locations match the quad_vao set up in init().
const char* kQuadVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_view_projection;
out vec4 v_color;
out vec2 v_uv;
void main() {
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = u_view_projection * vec4(a_position, 1.0);
}
)";

const char* kQuadFragment = R"(#version 330 core
in vec4 v_color;
in vec2 v_uv;
out vec4 frag_color;
void main() {
    if (v_uv.x < 0.0) {
        frag_color = v_color;
        return;
    }
    float r = length(v_uv * 2.0 - 1.0);
    float a = v_color.a * clamp(1.0 - r, 0.0, 1.0);
    a *= a * (3.0 - 2.0 * a) * 1.2;
    frag_color = vec4(v_color.rgb * (1.0 + 0.6 * clamp(1.0 - r * 2.0, 0.0, 1.0)), min(a, 1.0));
}
)";

// Serves both the camera-facing line strips and the debug lines, which differ only in the
// primitive mode given to draw_colored().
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

// Passes the interpolated vertex colour through unlit and without fog, so lines keep their colour
// at any distance.
const char* kColorFragment = R"(#version 330 core
in vec4 v_color;
out vec4 frag_color;
void main() { frag_color = v_color; }
)";

// Returns 0 on failure, with the driver's log in error and the shader object already deleted, so
// the caller has nothing to free. On success the caller owns the shader, and error is left
// untouched.
GLuint compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed first, so the text is a valid empty string even if the driver writes nothing.
        // Longer logs are cut to fit, terminator included.
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader compile failed: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns a program the caller must delete, or 0 with the reason in error. Each failure path frees
// what was created before it.
GLuint link_program(const char* vs, const char* fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        // The vertex shader compiled but has no program to belong to yet, so it would leak here.
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it together with the program. Doing it
    // before the status check covers the failure path as well.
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

// The vertex layout of color_vbo. init() takes the attribute offsets from this struct with
// offsetof, so a changed field type also needs its component count changed there.
struct ColorVertex {
    Vec3 position;
    Color color;
};

// Side of the square shadow map in texels. The texture allocation and the shadow pass's viewport
// both use it and must agree, or the map would be partly filled or clipped.
constexpr int kShadowSize = 1024;

}  // namespace

// Owns the GL objects of one attached window. Both init() and the destructor issue GL calls, so
// the context must be current for them. Handles start at 0, which lets the destructor clean up
// after an init() that stopped halfway.
struct Renderer::Gpu {
    // The uploaded copy of one mesh. revision tells whether the mesh changed since the upload, and
    // the weak owner tells whether it still exists without keeping it alive.
    struct MeshBuffers {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
        uint64_t revision = 0;
        std::weak_ptr<Mesh> owner;
    };

    // One lit program per combination of switches (Variant), built on first use.
    struct Variant {
        bool unlit = false, flat = false, shadows = false, fog = false, lights = false, gloss = false;
        int pattern = 0;
        // Packs the switches into distinct bits with the pattern above them, so different variants
        // never share a key. Shadows, fog and lights with pattern 3 give 4 + 8 + 16 + 192 = 220. A
        // new switch needs its own bit, and the pattern's shift must move up with it.
        int key() const {
            return (unlit ? 1 : 0) | (flat ? 2 : 0) | (shadows ? 4 : 0) | (fog ? 8 : 0) | (lights ? 16 : 0) |
                   (gloss ? 32 : 0) | (pattern << 6);
        }
    };
    // A linked variant with its uniform locations. An id of 0 records a variant that failed to
    // build.
    struct LitProgram {
        GLuint id = 0;
        // The order of these members must follow the initialiser list in lit_program(), which
        // fills them by position.
        struct {
            GLint view_projection, light_vp, color, emission, ambient_sky, ambient_ground, eye, pattern_color,
                pattern_scale, gloss, sun_direction, sun_color, shadow_strength, shadow_map, fog_color,
                fog_range, light_count;
        } u{};
        // Per element: array elements need not have consecutive locations.
        struct LightSlots {
            GLint type, position, direction, color, range, cos_half;
        } light_slots[kMaxLights]{};
        uint64_t frame_set = 0;  // the draw_scene pass whose shared uniforms it holds
    };
    // Entries stay until the Gpu is destroyed. The map's elements do not move when it grows, so a
    // LitProgram pointer stays valid while further variants are added.
    std::unordered_map<int, LitProgram> lit;
    GLuint colored = 0, shadow = 0, sky = 0, quads = 0;

    // The lit fragment shader with the variant's switches in front of it.
    static std::string lit_source(const Variant& v) {
        // #version has to come first in the source and the defines before the code that tests
        // them. kNoise precedes kLitFragment because the latter calls hash() and noise(). The
        // switches become constants, which lets the GLSL compiler drop the branches a variant does
        // not take.
        return std::string("#version 330 core\n") + "#define UNLIT " + (v.unlit ? "1" : "0") +
               "\n#define FLAT " + (v.flat ? "1" : "0") + "\n#define SHADOWS " + (v.shadows ? "1" : "0") +
               "\n#define FOG " + (v.fog ? "1" : "0") + "\n#define LIGHTS " + (v.lights ? "1" : "0") +
               "\n#define GLOSS " + (v.gloss ? "1" : "0") + "\n#define PATTERN " + std::to_string(v.pattern) +
               "\n" + kNoise + kLitFragment;
    }

    // The program of a variant, or null when it does not build (reported once).
    LitProgram* lit_program(const Variant& v) {
        // The entry is made before the build, so a failed variant keeps id 0 and later requests
        // return null at once, without compiling or logging again.
        auto [it, fresh] = lit.try_emplace(v.key());
        LitProgram& p = it->second;
        if (!fresh) return p.id ? &p : nullptr;
        const std::string source = lit_source(v);
        std::string error;
        p.id = link_program(kLitVertex, source.c_str(), error);
        if (!p.id) {
            log_error("a material's shader variant is not drawn: " + error);
            return nullptr;
        }
        // A uniform the variant's code does not use has location -1, and GL ignores writes to it.
        // That is why draw_scene() can set the same uniforms for each variant without asking which
        // ones exist.
        auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
        p.u = {
            loc("u_view_projection"), loc("u_light_vp"),       loc("u_color"),         loc("u_emission"),
            loc("u_ambient_sky"),     loc("u_ambient_ground"), loc("u_eye"),           loc("u_pattern_color"),
            loc("u_pattern_scale"),   loc("u_gloss"),          loc("u_sun_direction"), loc("u_sun_color"),
            loc("u_shadow_strength"), loc("u_shadow_map"),     loc("u_fog_color"),     loc("u_fog_range"),
            loc("u_light_count")};
        // Looks up names such as u_light_color[3] one by one. In variants with LIGHTS 0 these may
        // come back as -1, which is harmless for the same reason.
        for (int i = 0; i < kMaxLights; ++i) {
            auto at = [&](const char* n) {
                return loc((std::string(n) + "[" + std::to_string(i) + "]").c_str());
            };
            p.light_slots[i] = {at("u_light_type"),  at("u_light_position"), at("u_light_direction"),
                                at("u_light_color"), at("u_light_range"),    at("u_light_cos_half")};
        }
        return &p;
    }
    // -1 is the location GL ignores, so these are harmless until init() fills them in.
    GLint colored_view_projection = -1, shadow_light_vp = -1, quads_view_projection = -1;
    struct {
        GLint inverse_vp, eye, zenith, horizon, ground, sun_direction, sun_color;
    } s{};
    // quad_vao and color_vao pair with their own vertex buffers, while instance_vbo is shared by
    // the vertex arrays of all meshes. empty_vao has no attributes: the core profile needs some
    // vertex array bound even when the sky draws without vertex data.
    GLuint color_vao = 0, color_vbo = 0, quad_vao = 0, quad_vbo = 0, instance_vbo = 0, empty_vao = 0;
    GLuint shadow_fbo = 0, shadow_tex = 0;
    // Keyed by address, which a new mesh may reuse after an old one is freed. buffers() therefore
    // also compares the owner before trusting an entry.
    std::unordered_map<const Mesh*, MeshBuffers> meshes;
    // Strong references, so a rejected mesh's address cannot pass to another mesh while it is
    // listed. sweep() lets go of them.
    std::vector<std::shared_ptr<Mesh>> rejected;  // reported once each

    // Returns false with the reason in error as soon as a required program fails. What was created
    // by then is freed by the destructor. A shadow map that cannot be completed is not a failure:
    // it only turns shadows off.
    bool init(std::string& error) {
        // The plain variant must build: a driver that cannot compile it cannot draw the scene.
        const std::string plain = lit_source(Variant{});
        // Built only to see whether it links, then deleted. lit_program() builds the variants that
        // are drawn.
        const GLuint probe = link_program(kLitVertex, plain.c_str(), error);
        if (!probe) return false;
        glDeleteProgram(probe);
        colored = link_program(kColorVertex, kColorFragment, error);
        if (!colored) return false;
        shadow = link_program(kShadowVertex, kShadowFragment, error);
        if (!shadow) return false;
        sky = link_program(kSkyVertex, (std::string("#version 330 core\n") + kNoise + kSkyFragment).c_str(),
                           error);
        if (!sky) return false;
        quads = link_program(kQuadVertex, kQuadFragment, error);
        if (!quads) return false;
        auto sl = [&](const char* n) { return glGetUniformLocation(sky, n); };
        s = {sl("u_inverse_vp"), sl("u_eye"),           sl("u_zenith"),   sl("u_horizon"),
             sl("u_ground"),     sl("u_sun_direction"), sl("u_sun_color")};  // every one is used
        colored_view_projection = glGetUniformLocation(colored, "u_view_projection");
        shadow_light_vp = glGetUniformLocation(shadow, "u_light_vp");
        quads_view_projection = glGetUniformLocation(quads, "u_view_projection");
        glGenVertexArrays(1, &color_vao);
        glGenBuffers(1, &color_vbo);
        // A vertex array records the buffer bound to GL_ARRAY_BUFFER at the moment
        // glVertexAttribPointer is called, so the buffer must be bound before the pointers are
        // set. Later uploads can then replace the buffer's contents without touching this setup.
        glBindVertexArray(color_vao);
        glBindBuffer(GL_ARRAY_BUFFER, color_vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                              reinterpret_cast<void*>(offsetof(ColorVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                              reinterpret_cast<void*>(offsetof(ColorVertex, color)));
        glGenVertexArrays(1, &quad_vao);
        glGenBuffers(1, &quad_vbo);
        glBindVertexArray(quad_vao);
        glBindBuffer(GL_ARRAY_BUFFER, quad_vbo);
        // Position, colour and uv of QuadVertex, at the locations kQuadVertex declares.
        for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<void*>(offsetof(QuadVertex, position)));
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<void*>(offsetof(QuadVertex, color)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
        glGenVertexArrays(1, &empty_vao);
        glBindVertexArray(0);
        glGenBuffers(1, &instance_vbo);

        glGenTextures(1, &shadow_tex);
        glBindTexture(GL_TEXTURE_2D, shadow_tex);
        // Allocates the depth texture without contents; the shadow pass clears it before drawing.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Compare mode makes a sampler2DShadow lookup return the result of "reference <= stored
        // depth" instead of the depth: 1 where the point is lit, 0 where something lies nearer the
        // sun. With linear filtering this gives the in-between values that soften shadow edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &shadow_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex, 0);
        // With no colour attachment, the draw and read buffers are set to none so that the
        // framebuffer can count as complete.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            // Drawing goes on without shadows.
            log_warning("the shadow map cannot be drawn to; shadows are off");
            // A shadow_fbo of 0 is what draw_scene() tests, so variants are then chosen with
            // SHADOWS 0. The texture stays and is freed by the destructor.
            glDeleteFramebuffers(1, &shadow_fbo);
            shadow_fbo = 0;
        }
        return true;
    }

    // Runs with the context current, see Renderer::detach(). The checks skip handles that an
    // aborted init() never created.
    ~Gpu() {
        for (auto& [_, b] : meshes) release(b);
        if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
        if (shadow_tex) glDeleteTextures(1, &shadow_tex);
        for (GLuint b : {color_vbo, quad_vbo, instance_vbo})
            if (b) glDeleteBuffers(1, &b);
        for (GLuint a : {color_vao, quad_vao, empty_vao})
            if (a) glDeleteVertexArrays(1, &a);
        for (auto& [_, p] : lit)
            if (p.id) glDeleteProgram(p.id);
        for (GLuint p : {colored, shadow, sky, quads})
            if (p) glDeleteProgram(p);
    }

    // Resets the record to zero handles, so releasing it twice, or releasing a fresh one as
    // buffers() does, is harmless.
    static void release(MeshBuffers& b) {
        if (b.ibo) glDeleteBuffers(1, &b.ibo);
        if (b.vbo) glDeleteBuffers(1, &b.vbo);
        if (b.vao) glDeleteVertexArrays(1, &b.vao);
        b = {};
    }

    // The buffers of a mesh, uploaded on first use and again after the mesh changed. Null for a mesh
    // whose arrays do not fit together (reported once).
    const MeshBuffers* buffers(const std::shared_ptr<Mesh>& mesh) {
        // A hit needs the same living mesh object and the same revision. Comparing the locked
        // owner rejects an entry left by a freed mesh whose address was reused.
        auto it = meshes.find(mesh.get());
        if (it != meshes.end() && it->second.owner.lock() == mesh && it->second.revision == mesh->revision())
            return &it->second;
        // Found here, a mesh was already reported, so it is skipped without another validation or
        // log line.
        if (std::find(rejected.begin(), rejected.end(), mesh) != rejected.end()) return nullptr;
        // Must come before the interleaving below, which reads normals and uvs with the index of
        // the position.
        if (const std::string problem = mesh->validate(); !problem.empty()) {
            log_error("mesh '" + (mesh->asset_path.empty() ? mesh->name : mesh->asset_path) +
                      "' is not drawn: " + problem);
            rejected.push_back(mesh);
            return nullptr;
        }
        // Finds the outdated entry or adds an empty one. Releasing it first keeps the GL objects
        // of an earlier revision from leaking.
        MeshBuffers& b = meshes[mesh.get()];
        release(b);
        std::vector<float> interleaved;
        // Eight floats per vertex: position, normal and uv. That makes a stride of 32 bytes, with
        // the normal at byte 12 and the uv at byte 24.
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
        // The element buffer binding is stored in the bound vertex array, so it has to happen
        // while b.vao is bound; the draw calls then need only the vertex array.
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
        // Per-instance matrices come from the shared instance buffer, refilled for every batch.
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
        // A divisor of 1 advances these attributes once per instance instead of once per vertex.
        for (GLuint i = 3; i <= 9; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribDivisor(i, 1);
        }
        const GLsizei istride = sizeof(InstanceData);
        // The four model columns go to locations 3 to 6, each 4 floats or 16 bytes after the last.
        // The normal columns follow at 7 to 9, 12 bytes apart.
        for (GLuint k = 0; k < 4; ++k)
            glVertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, istride,
                                  reinterpret_cast<void*>(offsetof(InstanceData, model) + k * 16));
        for (GLuint k = 0; k < 3; ++k)
            glVertexAttribPointer(7 + k, 3, GL_FLOAT, GL_FALSE, istride,
                                  reinterpret_cast<void*>(offsetof(InstanceData, normal) + k * 12));
        // Unbinds the vertex array, so callers must bind the returned vao after this call, not
        // before.
        glBindVertexArray(0);
        b.count = static_cast<GLsizei>(mesh->indices.size());
        // Stored last, after the upload has used the mesh's current arrays, so that the next call
        // with an unchanged mesh is a cache hit.
        b.revision = mesh->revision();
        b.owner = mesh;
        return &b;
    }

    // Fills the instance buffer with one batch's instances. Each batch gets the buffer to itself from
    // its start, so the attribute layout never changes between draws: a software driver rebuilds its
    // vertex code when it does.
    void upload_instances(const RenderList& list, const MeshBatch& b) const {
        // Changes neither the vertex array nor its pointers: those refer to the buffer by name,
        // and glBufferData gives the same buffer new contents. The batch's instances are b.count
        // consecutive entries starting at b.first.
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.count * sizeof(InstanceData)),
                     list.instances.data() + b.first, GL_STREAM_DRAW);
    }

    // Drops the buffers of meshes nobody holds any more.
    void sweep() {
        // erase() returns the next iterator, so only the branch that keeps an entry advances. The
        // GL objects must be released before erasing, because MeshBuffers has no destructor that
        // would do it.
        for (auto it = meshes.begin(); it != meshes.end();)
            if (it->second.owner.expired()) {
                release(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        // A use count of 1 means this list holds the last reference, so dropping it frees the
        // mesh.
        std::erase_if(rejected, [](const std::shared_ptr<Mesh>& m) { return m.use_count() == 1; });
    }

    // Replaces the buffer's contents and draws them in one call. It relies on the caller for
    // blending and depth state, and the vertices must be in world space.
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

    // Takes ready-made triangles, not four corners per quad. Blending is the caller's choice,
    // which is how the same function draws bars, smoke and glowing particles.
    void draw_quads(const std::vector<QuadVertex>& vertices, const glm::mat4& view_projection) {
        if (vertices.empty()) return;
        glUseProgram(quads);
        glUniformMatrix4fv(quads_view_projection, 1, GL_FALSE, &view_projection[0][0]);
        glBindVertexArray(quad_vao);
        glBindBuffer(GL_ARRAY_BUFFER, quad_vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(QuadVertex)),
                     vertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        glBindVertexArray(0);
    }
};

Renderer::Renderer(Engine& engine) : engine_(engine) {}

// Frees GL objects if a window is still attached, so its context has to be current at that point
// too.
Renderer::~Renderer() {
    detach();
}

void Renderer::attach(Window* window) {
    // Attaching again replaces the previous window's objects instead of adding to them.
    detach();
    window_ = window;
    auto gpu = std::make_unique<Gpu>();
    std::string error;
    // On failure gpu_ stays null while window_ is set. draw() checks both, so the program runs on
    // without drawing, and the local Gpu frees whatever it had created.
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
    // Gpu's destructor makes GL calls, so this cannot be put off until after the window's context
    // is gone.
    gpu_.reset();
    window_ = nullptr;
}

// Gathers markers once per frame for use by all cameras: a box around each live mesh, axes at each
// active object outside the UI, and whatever the registered hooks add.
void Renderer::collect_debug_lines(DebugDraw& out) const {
    engine_.visit_objects([&](SceneObject& o) {
        if (!o.active_in_hierarchy()) return true;
        // UI elements live in screen space; a marker at their transform would only clutter the origin.
        if (o.get_component<UIRect>()) return true;
        if (auto* r = o.get_component<MeshRenderer>(); r && r->is_live() && r->mesh) {
            // The matrix carries a unit cube centred on the origin onto the mesh's local bounds
            // and then into the world, so the box turns with the object. For bounds from (0,0,0)
            // to (2,4,2), the corner at -0.5 maps to 1 - 0.5 * 2 = 0 in x.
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
    // A window without area has nothing to draw, and the check also keeps the aspect ratio in
    // draw_scene() from dividing by zero.
    if (screen.x < 1 || screen.y < 1) return;
    // The scene comes first because it clears the screen; the UI is then painted over the finished
    // picture, with the debug overlay issued last.
    draw_scene(screen);
    window_->begin_ui_frame();
    ui_->draw(engine_, screen, window_->ui_font());
    ui_->draw_labels(run_gui_pass(engine_, screen), window_->ui_font());
    if (debug_view) ui_->draw_debug_overlay(engine_, screen);
    window_->end_ui_frame();
    // Runs after the frame's drawing is done, so no buffers are dropped while a batch may still
    // use them.
    gpu_->sweep();
}

void Renderer::draw_scene(const Vec2& screen) {
    Gpu& g = *gpu_;
    glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
    // glClear obeys both the scissor box and the depth mask, so leftovers from earlier drawing
    // would leave parts of the screen or the depth uncleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // Zeroed per frame and summed over the cameras below, so an object seen by two cameras counts
    // twice.
    stats_ = {};
    const std::vector<Camera*> cameras = Camera::all_in_depth_order();
    // Without a camera the screen is cleared to black, so that no old picture remains.
    if (cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    // May be null. Then there is no sky, fog or gloss, and both ambient colours are the renderer's
    // flat one.
    const RenderSettings* settings = RenderSettings::current(engine_);

    // Point and spot lights; the sun (the first directional light) is lit and shadowed on its own,
    // and further directional lights join the list as before.
    struct LightData {
        int type;
        Vec3 position, direction, color;
        float range, cos_half;
    };
    std::vector<LightData> lights;
    // Added to the upper ambient colour in share(), so it lights upward faces fully and downward
    // ones not at all, without a direction or shadow of its own.
    Vec3 extra_directional{0, 0, 0};
    bool sun_seen = false;
    for (Light* l : engine_.find_objects_of_type<Light>()) {
        if (!l->is_live()) continue;
        // Intensity is folded into the colour here, as the shader expects, and so is not sent
        // separately.
        const float k = l->intensity;
        const Vec3 color{l->color.r * k, l->color.g * k, l->color.b * k};
        if (l->type == LightType::directional) {
            // The sun is only noted here; its direction and colour come from the render list.
            // sun_seen later decides whether lit programs get a sun colour and whether gloss is
            // worth computing.
            if (!sun_seen) {
                sun_seen = true;
                continue;
            }
            // Later directional lights add a flat share; few scenes have more than one.
            extra_directional += color * 0.5f;
            continue;
        }
        // Skips rather than stops, because a directional light later in the list must still be
        // counted.
        if (lights.size() >= kMaxLights) continue;
        // The type is sent as its number, and the shader treats 2 as a spot. The cosine is that of
        // half the cone: a spot_angle of 60 gives cos(30) = 0.866. Clamping to 179 keeps the half
        // angle below 90 degrees, so the cosine stays positive.
        lights.push_back({static_cast<int>(l->type), l->transform().position(), l->transform().forward(),
                          color, l->range,
                          std::cos(glm::radians(std::clamp(l->spot_angle, 0.0f, 179.0f) * 0.5f))});
    }
    std::vector<LineRenderer*> lines;
    // A line needs two points to have a segment. The strips themselves are built per camera, since
    // they turn towards the eye.
    for (LineRenderer* l : engine_.find_objects_of_type<LineRenderer>())
        if (l->is_live() && l->positions.size() >= 2) lines.push_back(l);
    DebugDraw debug;
    if (debug_view) collect_debug_lines(debug);

    // GL_LEQUAL lets the sky pass at exactly the cleared depth. Culling is off because open meshes
    // and quads are visible from both sides; the lit shader flips the normal to match.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    bool first = true;
    for (Camera* cam : cameras) {
        RenderList& list = list_;
        // Refills the same list for each camera, so nothing taken from it may be kept past this
        // iteration.
        builder_.build(engine_, *cam, screen.x / screen.y, list);
        stats_.candidates += list.stats.candidates;
        stats_.visible += list.stats.visible;
        stats_.culled += list.stats.culled;
        stats_.batches += list.stats.batches;
        stats_.shadow_casters += list.stats.shadow_casters;
        stats_.shadow_batches += list.stats.shadow_batches;
        stats_.particles += list.stats.particles;
        stats_.bars += list.stats.bars;
        const glm::mat4& vp = list.view_projection;

        // The sun's depth from its side, for the shadows this camera's view receives.
        const bool shadowed = list.has_shadow && g.shadow_fbo && !list.shadow_batches.empty();
        if (shadowed) {
            glBindFramebuffer(GL_FRAMEBUFFER, g.shadow_fbo);
            glViewport(0, 0, kShadowSize, kShadowSize);
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pushes the stored depths slightly away from the sun, so that surfaces do not shadow
            // themselves through rounding. The shader's own bias adds to this.
            glPolygonOffset(1.5f, 3.0f);
            glUseProgram(g.shadow);
            glUniformMatrix4fv(g.shadow_light_vp, 1, GL_FALSE, &list.light_view_projection[0][0]);
            for (const MeshBatch& b : list.shadow_batches) {
                // Uploads the mesh if needed. The vertex array is bound afterwards because an
                // upload unbinds it.
                const Gpu::MeshBuffers* mb = g.buffers(b.mesh_ref);
                if (!mb) continue;
                glBindVertexArray(mb->vao);
                g.upload_instances(list, b);
                glDrawElementsInstanced(GL_TRIANGLES, mb->count, GL_UNSIGNED_INT, nullptr,
                                        static_cast<GLsizei>(b.count));
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
            // Back to the window's framebuffer and full viewport, which the shadow pass had
            // replaced.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
        }

        glEnable(GL_DEPTH_TEST);
        // Needed before the clears below, which would otherwise leave the depth as it was.
        glDepthMask(GL_TRUE);
        // The lowest camera clears to its background (or the sky); the ones above draw over it.
        bool sky_pending = false;
        // Later cameras clear depth alone: their objects cover the earlier picture whatever its
        // distance, and its colours stay where they draw nothing.
        if (first) {
            glClearColor(cam->background.r, cam->background.g, cam->background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            sky_pending = settings != nullptr;
            first = false;
        } else {
            glClear(GL_DEPTH_BUFFER_BIT);
        }

        // Counts camera passes, not frames. The view, eye and shadow matrix differ per camera, so
        // the new number makes each program take its shared uniforms again.
        ++frame_number_;
        const Color sky_amb = settings ? settings->ambient_sky : ambient;
        const Color ground_amb = settings ? settings->ambient_ground : ambient;
        // The shadow map stays on texture unit 1, the number share() gives to u_shadow_map. Unit 0
        // is made active again for later texture calls.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, g.shadow_tex);
        glActiveTexture(GL_TEXTURE0);
        // The uniforms every lit program shares this pass, set when a program is first used in it.
        auto share = [&](Gpu::LitProgram& p) {
            // A program keeps its uniform values while others are in use, so one upload per pass
            // is enough. The program must be current when this is called, since glUniform writes
            // to the bound one.
            if (p.frame_set == frame_number_) return;
            p.frame_set = frame_number_;
            glUniformMatrix4fv(p.u.view_projection, 1, GL_FALSE, &vp[0][0]);
            glUniformMatrix4fv(p.u.light_vp, 1, GL_FALSE, &list.light_view_projection[0][0]);
            glUniform3fv(p.u.eye, 1, &list.eye.x);
            glUniform3f(p.u.ambient_sky, sky_amb.r + extra_directional.x, sky_amb.g + extra_directional.y,
                        sky_amb.b + extra_directional.z);
            glUniform3f(p.u.ambient_ground, ground_amb.r, ground_amb.g, ground_amb.b);
            glUniform3fv(p.u.sun_direction, 1, &list.sun_direction.x);
            if (sun_seen)
                glUniform3f(p.u.sun_color, list.sun_color.r, list.sun_color.g, list.sun_color.b);
            else
                glUniform3f(p.u.sun_color, 0, 0, 0);
            glUniform1f(p.u.shadow_strength, settings ? settings->shadow_strength : 0.0f);
            glUniform1i(p.u.shadow_map, 1);
            // Without settings the variants are built with FOG 0, so there are no fog values to
            // send.
            if (settings) {
                glUniform3f(p.u.fog_color, settings->fog_color.r, settings->fog_color.g,
                            settings->fog_color.b);
                glUniform2f(p.u.fog_range, settings->fog_start, settings->fog_end);
            }
            glUniform1i(p.u.light_count, static_cast<GLint>(lights.size()));
            for (size_t i = 0; i < lights.size(); ++i) {
                const Gpu::LitProgram::LightSlots& slot = p.light_slots[i];
                glUniform1i(slot.type, lights[i].type);
                glUniform3fv(slot.position, 1, &lights[i].position.x);
                glUniform3fv(slot.direction, 1, &lights[i].direction.x);
                glUniform3fv(slot.color, 1, &lights[i].color.x);
                glUniform1f(slot.range, lights[i].range);
                glUniform1f(slot.cos_half, lights[i].cos_half);
            }
        };
        // The program currently in use, so that neighbouring batches of the same variant skip
        // glUseProgram. Whatever else binds a program in this loop has to update it, as draw_sky
        // does.
        GLuint bound = 0;
        // The sky goes in after the solid batches, only where they left the far depth: a software
        // rasteriser then shades just the pixels that show it.
        auto draw_sky = [&] {
            // Called before each transparent batch and once after the loop; the flag makes the
            // first call draw and the others return. It stays false for cameras after the first
            // and for scenes without settings.
            if (!sky_pending) return;
            sky_pending = false;
            // The sky must not write depth, but the test stays on so that solid surfaces keep
            // their pixels.
            glDepthMask(GL_FALSE);
            glDepthFunc(GL_LEQUAL);
            glUseProgram(g.sky);
            bound = g.sky;
            // Turns corners of the far plane back into world positions, from which the shader
            // subtracts the eye to get view directions.
            const glm::mat4 inv = glm::inverse(vp);
            glUniformMatrix4fv(g.s.inverse_vp, 1, GL_FALSE, &inv[0][0]);
            glUniform3fv(g.s.eye, 1, &list.eye.x);
            glUniform3f(g.s.zenith, settings->sky_zenith.r, settings->sky_zenith.g, settings->sky_zenith.b);
            glUniform3f(g.s.horizon, settings->sky_horizon.r, settings->sky_horizon.g,
                        settings->sky_horizon.b);
            glUniform3f(g.s.ground, settings->sky_ground.r, settings->sky_ground.g, settings->sky_ground.b);
            glUniform3fv(g.s.sun_direction, 1, &list.sun_direction.x);
            glUniform3f(g.s.sun_color, list.sun_color.r, list.sun_color.g, list.sun_color.b);
            glBindVertexArray(g.empty_vao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glBindVertexArray(0);
            glDepthMask(GL_TRUE);
        };
        for (const MeshBatch& b : list.batches) {
            // Transparent surfaces blend with what is already there, so the sky has to be in place
            // first. This relies on the list holding its opaque batches before the transparent
            // ones.
            if (b.transparent) draw_sky();
            const Gpu::MeshBuffers* mb = g.buffers(b.mesh_ref);
            if (!mb) continue;
            const Material& m = *b.material;
            Gpu::Variant v;
            // rfind with position 0 can only match at the start, so this tests for the prefix
            // "Unlit".
            v.unlit = m.shader.rfind("Unlit", 0) == 0;
            v.flat = !v.unlit && m.get_float("_Flat") != 0;
            // The fraction is cut off and the result kept within the shader's patterns: 2.7
            // becomes 2, 9 becomes 5 and -3 becomes 0. This also bounds how many variants can be
            // built.
            v.pattern = std::clamp(static_cast<int>(m.get_float("_Pattern")), 0, 5);
            v.shadows = !v.unlit && shadowed;
            v.fog = settings != nullptr;
            v.lights = !v.unlit && !lights.empty();
            // Scenes with settings get a faint gloss of 0.15 unless the material sets its own, and
            // a material can switch it off with 0. Without settings there is none.
            const float gloss = settings ? (m.has_float("_Gloss") ? m.get_float("_Gloss") : 0.15f) : 0.0f;
            v.gloss = !v.unlit && gloss > 0 && sun_seen;
            Gpu::LitProgram* p = g.lit_program(v);
            // A variant that did not build costs its batches, not the frame.
            if (!p) continue;
            if (p->id != bound) {
                glUseProgram(p->id);
                bound = p->id;
            }
            // Has to follow glUseProgram, and comes before the uniforms that differ per material.
            share(*p);
            const Color c = m.color();
            const Color e = m.get_color("_EmissionColor");
            glUniform4f(p->u.color, c.r, c.g, c.b, c.a);
            glUniform3f(p->u.emission, e.r, e.g, e.b);
            // Falls back to the material's own colour, so a striped material without a pattern
            // colour looks plain.
            const Color pc = m.has_color("_PatternColor") ? m.get_color("_PatternColor") : c;
            glUniform3f(p->u.pattern_color, pc.r, pc.g, pc.b);
            glUniform1f(p->u.pattern_scale,
                        m.has_float("_PatternScale") ? m.get_float("_PatternScale") : 1.0f);
            glUniform1f(p->u.gloss, gloss);
            // Transparent batches test depth but do not write it, so they cannot hide what is
            // drawn behind them later. The mask stays off for the batches that follow and is
            // restored after the loop.
            if (b.transparent) glDepthMask(GL_FALSE);
            glBindVertexArray(mb->vao);
            g.upload_instances(list, b);
            glDrawElementsInstanced(GL_TRIANGLES, mb->count, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(b.count));
        }
        // Draws the sky when no transparent batch has triggered it.
        draw_sky();
        glDepthMask(GL_TRUE);
        glBindVertexArray(0);

        // Line strips face the camera: each segment widens across the view direction.
        std::vector<ColorVertex> strip;
        const Vec3 eye = list.eye;
        for (LineRenderer* l : lines) {
            std::vector<Vec3> pts = l->world_positions();
            // Repeats the first point at the end, so the loop below adds the closing segment like
            // any other.
            if (l->loop) pts.push_back(pts.front());
            const float half = l->width * 0.5f;
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                const Vec3 a = pts[i], b = pts[i + 1];
                const Vec3 along = b - a;
                // Perpendicular to both the segment and the view of its middle. From (0,0,0) to
                // (2,0,0) with the eye at (1,0,5), the cross product is (0,-10,0), and a width of
                // 0.2 scales it to (0,-0.1,0).
                Vec3 side = glm::cross(along, eye - (a + b) * 0.5f);
                const float len = glm::length(side);
                // The cross product vanishes for a segment without length or one pointing straight
                // at the eye. It has no visible width then, and dividing by len would give invalid
                // numbers.
                if (len < 1e-9f) continue;
                side *= half / len;
                // Two triangles per segment. Neighbouring segments are not joined, so a sharp bend
                // can show a small gap on its outer side.
                for (const Vec3& p : {a - side, a + side, b + side, a - side, b + side, b - side})
                    strip.push_back({p, l->color});
            }
        }
        g.draw_colored(strip, GL_TRIANGLES, vp);

        // Bars, then particles over them without writing depth: soft smoke first, glowing parts added.
        g.draw_quads(list.bars, vp);
        glDepthMask(GL_FALSE);
        g.draw_quads(list.alpha, vp);
        // Adds the particle's light to the picture instead of covering it, so overlapping glows
        // grow brighter. The usual blending must be restored afterwards for the next camera and
        // the UI.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        g.draw_quads(list.additive, vp);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_TRUE);

        if (!debug.lines().empty()) {
            std::vector<ColorVertex> v;
            v.reserve(debug.lines().size() * 2);
            for (const DebugLine& d : debug.lines()) {
                v.push_back({d.a, d.color});
                v.push_back({d.b, d.color});
            }
            // Markers are drawn without the depth test, so they show through the objects in front
            // of them.
            glDisable(GL_DEPTH_TEST);
            g.draw_colored(v, GL_LINES, vp);
            glEnable(GL_DEPTH_TEST);
        }
    }
    // Leaves no program bound and the depth test off before the UI is drawn over the scene.
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace engine
