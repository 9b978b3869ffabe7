#pragma once
// Triangle meshes: the built-in primitives ("primitive:cube", "primitive:torus(0.12)", ...) and OBJ
// files under assets/meshes/.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

// Models are built from these shapes, so each keeps to a unit box unless noted (see primitive()).
enum class PrimitiveType {
    cube,
    sphere,
    capsule,
    plane,
    cylinder,
    quad,
    bevel_box,
    cone,
    torus,
    wedge,
    hemisphere
};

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
    // cylinder are 2 tall along Y with radius 0.5). Shape parameters, each optional:
    //   sphere(sides), cylinder(sides): fewer than 13 sides give flat facets;
    //   bevel_box(bevel): a cube with its edges cut by `bevel` (0.1; 0 to 0.5);
    //   cone(top, sides): a frustum from radius 0.5 at y -0.5 to radius `top` x 0.5 at y 0.5 (0: a point);
    //   torus(thickness, sides): a ring in XZ, outer radius 0.5, tube radius `thickness` (0.1; to 0.25);
    //   wedge(front): a ramp, full height at -Z, `front` x the height at +Z (0: a sharp edge);
    //   hemisphere(sides): a dome of radius 0.5 standing on y 0, closed underneath.
    static std::shared_ptr<Mesh> primitive(PrimitiveType type, const std::vector<float>& params = {});
    static std::optional<PrimitiveType> primitive_type(std::string_view name);
    // "NAME" or "NAME(a, b)": the shape and its parameters, or an error when either is wrong.
    static Result<std::shared_ptr<Mesh>> parse_primitive(std::string_view asset_name);

    // Wavefront OBJ text: positions, normals, texture coordinates and polygon faces (fanned into
    // triangles). `source` names the text in messages.
    static Result<std::shared_ptr<Mesh>> parse_obj(const std::string& text, const std::string& source);
    // An asset path "primitive:NAME" gives a primitive; anything else is read as an OBJ file.
    static Result<std::shared_ptr<Mesh>> load(const std::string& full_path);

  private:
    uint64_t revision_ = 0;
};

}  // namespace engine
