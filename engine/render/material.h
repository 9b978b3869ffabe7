#pragma once
// Materials: a shader name with colour, vector and float properties by name ("_Color",
// "_EmissionColor", ...). Files under assets/materials/ are shared; a renderer that needs its own
// values takes an instance (see MeshRenderer::material()).
#include <map>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

class Material : public Asset {
  public:
    Material() = default;
    explicit Material(std::string shader_name) : shader(std::move(shader_name)) {}
    // Copies every property; the copy is not an asset of its own.
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    std::string name;
    std::string shader = "Standard";

    // The main colour, "_Color" (white when unset).
    Color color() const { return get_color("_Color"); }
    void set_color(const Color& c) { set_color("_Color", c); }

    bool has_color(const std::string& property) const { return colors_.count(property) != 0; }
    // Unset colours read white, except emission which reads black so that it adds nothing.
    Color get_color(const std::string& property) const;
    void set_color(const std::string& property, const Color& c) { colors_[property] = c; }

    bool has_vector(const std::string& property) const { return vectors_.count(property) != 0; }
    Vec4 get_vector(const std::string& property) const;  // zero when unset
    void set_vector(const std::string& property, const Vec4& v) { vectors_[property] = v; }

    bool has_float(const std::string& property) const { return floats_.count(property) != 0; }
    float get_float(const std::string& property) const;  // zero when unset
    void set_float(const std::string& property, float v) { floats_[property] = v; }

    // Whether the two draw the same: the shader and every property alike (names may differ).
    bool draws_like(const Material& other) const {
        return shader == other.shader && colors_ == other.colors_ && vectors_ == other.vectors_ &&
               floats_ == other.floats_;
    }

    const std::map<std::string, Color>& colors() const { return colors_; }
    const std::map<std::string, Vec4>& vectors() const { return vectors_; }
    const std::map<std::string, float>& floats() const { return floats_; }

    // {"shader": "Standard", "colors": {"_Color": [1, 0, 0]}, "vectors": {...}, "floats": {...}};
    // `source` names the text in messages.
    static Result<std::shared_ptr<Material>> parse(const std::string& text, const std::string& source);
    static Result<std::shared_ptr<Material>> load(const std::string& full_path);

  private:
    std::map<std::string, Color> colors_;
    std::map<std::string, Vec4> vectors_;
    std::map<std::string, float> floats_;
};

}  // namespace engine
