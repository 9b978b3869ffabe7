#pragma once
// Whole shaders from the embedded bodies. The bodies are shared by every target; the lines in front
// of them are the target's: GLSL 3.30 core on the desktop, GLSL ES 3.00 with precision statements in
// the browser.
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

enum class ShaderDialect { desktop, es };
enum class ShaderStage { vertex, fragment };

#ifdef __EMSCRIPTEN__
inline constexpr ShaderDialect kShaderDialect = ShaderDialect::es;
#else
inline constexpr ShaderDialect kShaderDialect = ShaderDialect::desktop;
#endif

// The version line, and for GL ES the precisions a fragment shader must state.
std::string shader_preamble(ShaderDialect dialect, ShaderStage stage);

// The preamble, then the parts in order (switches, shared snippets, the body).
std::string shader_source(ShaderDialect dialect, ShaderStage stage,
                          std::initializer_list<std::string_view> parts);

// Compiles and links a program for the current context from whole sources; 0 with `error` set when
// the driver refuses either stage.
unsigned link_program(const std::string& vertex, const std::string& fragment, std::string& error);

// The same for the target this build runs on, from bare bodies.
unsigned link_bodies(std::string_view vertex_body, std::string_view fragment_body, std::string& error);

}  // namespace engine
