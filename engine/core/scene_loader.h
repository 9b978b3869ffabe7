#pragma once
// Builds objects from the scene/prefab format (docs/DATA.md) and copies object trees.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene_object.h"

namespace engine {

class Engine;

// Objects built but not yet part of the running scene: nothing of them has run.
struct StagedTree {
    std::vector<std::unique_ptr<SceneObject>> objects;
    std::vector<SceneObject*> roots;
};

// Builds staged objects through their public operations only: an object outside the running scene
// runs nothing when it is activated, parented, enabled or given components, so the builder needs no
// access of its own.
class SceneBuilder {
  public:
    SceneBuilder(Engine& engine, std::string file) : engine_(engine), file_(std::move(file)) {}

    // A scene document: {"objects": [...]}. Throws LoadError naming the file, object and field.
    StagedTree build_scene(const nlohmann::json& doc);
    // A prefab document: one object entry.
    StagedTree build_prefab(const nlohmann::json& doc);
    // A scene document in parts, for a load spread over frames: begin checks it (the document must
    // outlive the build), each build_roots builds the next top-level objects, at least one, until
    // `seconds` have passed, and is true once every one is built; finish resolves the references.
    void begin_scene(const nlohmann::json& doc);
    bool build_roots(double seconds);
    StagedTree finish_scene();

    // Go on past errors: each one is added to `errors`, the part of the file it is in is left out, and
    // the build returns what it could make. For checking a file, never for running it.
    void collect_errors(std::vector<std::string>* errors) { errors_ = errors; }
    // With errors collected: the components some of whose fields did not read.
    const std::set<const Component*>& failed_components() const { return failed_; }

    // See clone_tree().
    static SceneObject* clone(const SceneObject& original, StagedTree& into);

    // Used by ReadContext::defer_ref.
    void defer(const nlohmann::json& ref, ReadContext ctx, std::function<std::string(SceneObject&)> assign);

  private:
    SceneObject* build_object(const nlohmann::json& entry, SceneObject* parent,
                              const std::string& parent_path);
    void apply_override(SceneObject& o, const nlohmann::json& ov, const ReadContext& ctx,
                        const std::string& path);
    void read_components(SceneObject& o, const nlohmann::json& list, const std::string& path);
    void read_fields(Component& c, const TypeInfo& info, const nlohmann::json& fields, ReadContext& ctx);
    void read_transform(SceneObject& o, const nlohmann::json& t, const std::string& path);
    void resolve();
    void report_unset_required();
    static std::string field_key(const std::string& path, const std::string& component,
                                 const std::string& field);
    SceneObject* find_path(const std::string& path) const;
    std::vector<std::string> object_paths() const;
    // Runs `part`; with errors collected, a failure in it is recorded and false returned.
    bool attempt(const std::function<void()>& part);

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
    std::vector<std::string>* errors_ = nullptr;
    std::set<const Component*> failed_;
    std::set<std::string> referenced_;               // fields whose reference the file names (field_key)
    const nlohmann::json* scene_objects_ = nullptr;  // the scene's list while it is built in parts
    size_t next_root_ = 0;
};

// A queued scene load under way in steps over frames (Engine::set_staged_loads).
struct StagedLoad {
    SceneInfo info;
    nlohmann::json doc;
    std::unique_ptr<SceneBuilder> builder;
    StagedTree tree;
    bool built = false;
    size_t prepared_modules = 0;  // the modules done with prepare_staged
};

// Copies `original` and its children into `into` with every registered component's field values.
// References among the copied objects point at the copies. Returns the copy of `original`.
SceneObject* clone_tree(const SceneObject& original, StagedTree& into);

}  // namespace engine
