#pragma once
// Draws a mesh with a material at its object's transform.
#include <memory>

#include "engine/core/registry.h"
#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

// The renderer's material: the shared one from data, and the renderer's own copy once code asked
// for it. In data it is the shared material's asset path.
struct MaterialSlot {
    std::shared_ptr<Material> shared;
    std::shared_ptr<Material> own;
};

template <>
struct FieldCodec<MaterialSlot> {
    static const char* kind() { return "asset"; }
    static void read(const json& v, MaterialSlot& out, ReadContext& ctx);
    static json write(const MaterialSlot& s);
    // A copy starts from what the original draws with, its own values included, and makes its own
    // instance only when asked.
    static void copy(MaterialSlot& d, const MaterialSlot& s, CopyContext&);
};

class MeshRenderer : public Behaviour {
  public:
    std::shared_ptr<Mesh> mesh;

    // The material as loaded, shared with every renderer that names it.
    const std::shared_ptr<Material>& shared_material() const { return material_.shared; }
    // Replaces the shared material and drops this renderer's own instance.
    void set_shared_material(std::shared_ptr<Material> m);
    // This renderer's own instance, copied from the shared material on first call (a default
    // material when there is none): changes to it show on this renderer only.
    const std::shared_ptr<Material>& material();
    void set_material(std::shared_ptr<Material> m) { material_.own = std::move(m); }
    bool has_own_material() const { return material_.own != nullptr; }
    // What the renderer draws with: its own instance if it has one, else the shared material.
    const Material* drawn_material() const;

    // The world-space box around the mesh (empty without a mesh).
    Bounds world_bounds() const;

    static MaterialSlot MeshRenderer::*material_member() { return &MeshRenderer::material_; }

  private:
    MaterialSlot material_;
};

}  // namespace engine
