#pragma once
// Triangle meshes: the built-in primitives ("primitive:cube", ...) and OBJ files under assets/meshes/.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

enum class PrimitiveType { cube, sphere, capsule, plane, cylinder, quad };

struct Bounds {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
};

class Mesh : public Asset {
  public:
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;      // one per position
    std::vector<Vec2> uvs;          // one per position
    std::vector<uint32_t> indices;  // triangles

    size_t vertex_count() const { return positions.size(); }
    size_t triangle_count() const { return indices.size() / 3; }
    Bounds bounds() const;
    // Smooth normals from the triangles, for meshes that come without them.
    void recalculate_normals();
    // Bumped by code that edits the arrays, so the drawing side re-uploads them.
    void mark_changed() { ++revision_; }
    uint64_t revision() const { return revision_; }
    // "" when the arrays agree with each other, else what is wrong.
    std::string validate() const;

    // Unit-sized primitives centred on the origin (the plane is 10 x 10 in XZ, the capsule and
    // cylinder are 2 tall along Y with radius 0.5).
    static std::shared_ptr<Mesh> primitive(PrimitiveType type);
    static std::optional<PrimitiveType> primitive_type(std::string_view name);

    // Wavefront OBJ text: positions, normals, texture coordinates and polygon faces (fanned into
    // triangles). `source` names the text in messages.
    static std::shared_ptr<Mesh> parse_obj(const std::string& text, const std::string& source,
                                           std::string& error);
    // An asset path "primitive:NAME" gives a primitive; anything else is read as an OBJ file.
    static std::shared_ptr<Mesh> load(const std::string& full_path, std::string& error);

  private:
    uint64_t revision_ = 0;
};

}  // namespace engine
