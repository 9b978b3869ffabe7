/*
 * Keeps a renderer's shared material and its private instance in step, and measures its mesh in
 * world space. Loading or replacing the shared material drops the instance; material() builds a
 * new one on demand, and drawing prefers it. Only the shared material is written out, so edits to
 * the instance are not saved.
 */
#include "engine/render/mesh_renderer.h"

namespace engine {

void FieldCodec<MaterialSlot>::read(const json& v, MaterialSlot& out, ReadContext& ctx) {
    out.own.reset();
    FieldCodec<std::shared_ptr<Material>>::read(v, out.shared, ctx);
}

json FieldCodec<MaterialSlot>::write(const MaterialSlot& s) {
    return FieldCodec<std::shared_ptr<Material>>::write(s.shared);
}

void FieldCodec<MaterialSlot>::copy(MaterialSlot& d, const MaterialSlot& s, CopyContext&) {
    // The source's instance becomes the copy's shared material, so later edits to it show on both
    // until the copy calls material().
    d.shared = s.own ? s.own : s.shared;
    d.own.reset();
}

void MeshRenderer::set_shared_material(std::shared_ptr<Material> m) {
    material_.shared = std::move(m);
    material_.own.reset();
}

const std::shared_ptr<Material>& MeshRenderer::material() {
    if (!material_.own) {
        material_.own =
            material_.shared ? std::make_shared<Material>(*material_.shared) : std::make_shared<Material>();
        material_.own->name =
            (material_.shared ? material_.shared->name : std::string("Default")) + " (Instance)";
    }
    return material_.own;
}

const Material* MeshRenderer::drawn_material() const {
    return material_.own ? material_.own.get() : material_.shared.get();
}

Bounds MeshRenderer::world_bounds() const {
    Bounds out;
    if (!mesh || mesh->positions.empty()) {
        out.min = out.max = transform().position();
        return out;
    }
    const Bounds local = mesh->bounds();
    const glm::mat4 m = transform().local_to_world();
    bool first = true;
    // Bits of i pick max or min per axis: 5 gives max x, min y, max z. Rotation can make any
    // corner the extreme.
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner{(i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
                          (i & 4) ? local.max.z : local.min.z};
        const Vec3 w = Vec3(m * Vec4(corner, 1));
        // The first corner seeds the box; the zero default would stretch it to the world origin.
        out.min = first ? w : glm::min(out.min, w);
        out.max = first ? w : glm::max(out.max, w);
        first = false;
    }
    return out;
}

ENGINE_COMPONENT(MeshRenderer, "MeshRenderer") {
    t.field("mesh", &MeshRenderer::mesh).doc("mesh asset to draw at the object's transform");
    t.field("material", MeshRenderer::material_member())
        .doc("material asset to draw it with, shared with every renderer naming it");
}

}  // namespace engine
