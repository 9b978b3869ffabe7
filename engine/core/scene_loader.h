#pragma once
// Builds objects from the scene/prefab format (docs/DATA.md) and copies object trees.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/scene_object.h"

namespace engine {

class Engine;

// Objects built but not yet part of the running scene: nothing of them has run.
struct StagedTree {
    std::vector<std::unique_ptr<SceneObject>> objects;
    std::vector<SceneObject*> roots;
};

class SceneBuilder {
  public:
    SceneBuilder(Engine& engine, std::string file) : engine_(engine), file_(std::move(file)) {}

    // A scene document: {"objects": [...]}. Throws LoadError naming the file, object and field.
    StagedTree build_scene(const nlohmann::json& doc);
    // A prefab document: one object entry.
    StagedTree build_prefab(const nlohmann::json& doc);

    // See clone_tree().
    static SceneObject* clone(const SceneObject& original, StagedTree& into);

    // Used by ReadContext::defer_ref.
    void defer(const nlohmann::json& ref, ReadContext ctx, std::function<std::string(SceneObject&)> assign);

  private:
    static void link(Transform& parent, Transform& child);
    SceneObject* build_object(const nlohmann::json& entry, SceneObject* parent,
                              const std::string& parent_path);
    void read_components(SceneObject& o, const nlohmann::json& list, const std::string& path);
    void read_fields(Component& c, const TypeInfo& info, const nlohmann::json& fields, ReadContext& ctx);
    void read_transform(SceneObject& o, const nlohmann::json& t, const std::string& path);
    void resolve();
    SceneObject* find_path(const std::string& path) const;

    Engine& engine_;
    std::string file_;
    StagedTree tree_;
    std::unordered_map<std::string, SceneObject*> ids_;
    struct Pending {
        std::string ref;
        ReadContext ctx;
        std::function<std::string(SceneObject&)> assign;
    };
    std::vector<Pending> pending_;
};

// Copies `original` and its children into `into` with every registered component's field values.
// References among the copied objects point at the copies. Returns the copy of `original`.
SceneObject* clone_tree(const SceneObject& original, StagedTree& into);

}  // namespace engine
