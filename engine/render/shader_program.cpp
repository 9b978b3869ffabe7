/*
 * Puts a dialect's preamble in front of shader text, then compiles and links the result into a GL
 * program. link_bodies() assembles both stages for the build's own dialect and passes them to
 * link_program(), which compiles the vertex stage before the fragment stage. A refused stage ends
 * the chain: the caller gets 0 and the driver's log in its error string, which stays untouched on
 * success. A GL context must be current for the compiling and linking.
 */
#include "engine/render/shader_program.h"

#include "engine/render/gl.h"

namespace engine {

std::string shader_preamble(ShaderDialect dialect, ShaderStage stage) {
    if (dialect == ShaderDialect::desktop) return "#version 330 core\n";
    // GLSL ES wants the version directive on the very first line, so nothing may go in front of
    // it.
    std::string s = "#version 300 es\n";
    // A GL ES fragment shader has no default float precision, nor one for shadow samplers; high
    // precision keeps the fog's and the shadow's depths as they are on the desktop.
    if (stage == ShaderStage::fragment)
        s += "precision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
    return s;
}

std::string shader_source(ShaderDialect dialect, ShaderStage stage,
                          std::initializer_list<std::string_view> parts) {
    std::string s = shader_preamble(dialect, stage);
    for (std::string_view p : parts) s += p;
    return s;
}

namespace {

GLuint compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed, so a driver that writes no log leaves an empty string; longer logs are cut at
        // 2047 characters.
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader compile failed: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

unsigned link_program(const std::string& vertex, const std::string& fragment, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vertex, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is just marked for deletion here and goes away with the program, so the
    // failure path below has one object to free.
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

unsigned link_bodies(std::string_view vertex_body, std::string_view fragment_body, std::string& error) {
    return link_program(shader_source(kShaderDialect, ShaderStage::vertex, {vertex_body}),
                        shader_source(kShaderDialect, ShaderStage::fragment, {fragment_body}), error);
}

}  // namespace engine
