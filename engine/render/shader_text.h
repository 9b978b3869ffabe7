#pragma once
// The shader bodies, embedded at build time from engine/render/shaders/*.glsl (one constant per file,
// named after it). They start without a version line: see shader_source().
namespace engine::shader_text {

extern const char* const color_fragment;
extern const char* const color_vertex;
extern const char* const lit_fragment;
extern const char* const lit_vertex;
extern const char* const noise;
extern const char* const quad_fragment;
extern const char* const quad_vertex;
extern const char* const shadow_fragment;
extern const char* const shadow_vertex;
extern const char* const sky_fragment;
extern const char* const sky_vertex;
extern const char* const surface;

}  // namespace engine::shader_text
