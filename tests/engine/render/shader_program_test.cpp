#include "engine/render/shader_program.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/render/shader_text.h"

namespace engine {
namespace {

// The version and precision lines come from the preamble alone: a body that brings its own would
// put a second #version into every shader, which every driver refuses.
TEST(ShaderText, BodiesCarryNoVersionOrPrecision) {
    for (const char* body :
         {shader_text::color_fragment, shader_text::color_vertex, shader_text::lit_fragment,
          shader_text::lit_vertex, shader_text::noise, shader_text::quad_fragment, shader_text::quad_vertex,
          shader_text::shadow_fragment, shader_text::shadow_vertex, shader_text::sky_fragment,
          shader_text::sky_vertex}) {
        const std::string text = body;
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find("#version"), std::string::npos) << text.substr(0, 80);
        EXPECT_EQ(text.find("precision "), std::string::npos) << text.substr(0, 80);
    }
}

TEST(ShaderSource, PreambleIsTheTargetsAndTheBodyShared) {
    const std::string desktop = shader_source(ShaderDialect::desktop, ShaderStage::fragment, {"A", "B"});
    const std::string es = shader_source(ShaderDialect::es, ShaderStage::fragment, {"A", "B"});
    EXPECT_EQ(desktop, "#version 330 core\nAB");
    EXPECT_EQ(es.rfind("#version 300 es\n", 0), 0u);
    // A GL ES fragment shader without a float precision does not compile.
    EXPECT_NE(es.find("precision highp float;"), std::string::npos);
    EXPECT_NE(es.find("precision highp sampler2DShadow;"), std::string::npos);
    EXPECT_EQ(es.substr(es.size() - 2), "AB");
    // Vertex shaders have default precisions in GL ES: only the version line goes in front.
    EXPECT_EQ(shader_source(ShaderDialect::es, ShaderStage::vertex, {"V"}), "#version 300 es\nV");
}

}  // namespace
}  // namespace engine
