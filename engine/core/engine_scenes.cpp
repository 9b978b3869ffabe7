/*
 * Loads scenes and prefabs from JSON and swaps the running scene. Loads read, parse and build a
 * StagedTree to one side, so a reported load error leaves the current scene in place;
 * replace_scene() then makes the switch. A scene can be requested for later with load_scene(),
 * loaded at once with load_scene_now() or load_scene_file(), or built over several frames by
 * advance_staged_load(). Prefabs take a separate path: they are cached by name and kept apart from
 * the scene's own objects.
 */
#include "engine/core/engine.h"

#include "engine/core/core_access.h"
#include "engine/core/files.h"
#include "engine/core/guarded.h"
#include "engine/core/json_read.h"
#include "engine/core/paths.h"
#include "engine/core/registry.h"
#include "engine/core/scene_loader.h"
#include "engine/core/suggest.h"

namespace engine {

namespace {

// The file's text, or an error naming it and why it cannot be read.
Result<std::string> read_text(const std::filesystem::path& p, const FileLimit& limit) {
    Result<std::string> text = read_file(p, limit);
    if (!text) return Error(p.string() + ": cannot read the file: it " + text.message(), in_file(p.string()));
    return text;
}

// Subfolders are allowed, so enemies/orc passes, while an empty name, /orc, ../orc and names with
// a backslash are refused. Two dots are refused anywhere, so a..b fails too.
bool safe_asset_name(const std::string& name) {
    return !name.empty() && name.find("..") == std::string::npos && name[0] != '/' &&
           name.find('\\') == std::string::npos;
}

}  // namespace

// ---- scenes ----

int Engine::build_index_of(std::string_view name) const {
    for (size_t i = 0; i < build_scenes_.size(); ++i)
        if (build_scenes_[i] == name) return static_cast<int>(i);
    return -1;
}

bool Engine::load_scene(const std::string& name) {
    const int index = build_index_of(name);
    if (index < 0) {
        log_error(unknown_scene_message(name));
        return false;
    }
    // Just records the request; the current scene stays, and another call before it is taken up
    // replaces it.
    pending_load_ = SceneInfo{name, index, assets_dir() / "scenes" / (name + ".json")};
    return true;
}

bool Engine::load_scene(int index) {
    if (index < 0 || index >= static_cast<int>(build_scenes_.size())) {
        log_error("no scene at build index " + std::to_string(index));
        return false;
    }
    return load_scene(build_scenes_[static_cast<size_t>(index)]);
}

std::string Engine::unknown_scene_message(const std::string& name) const {
    std::string m = "unknown scene '" + name + "'";
    const auto file = assets_dir() / "scenes" / (name + ".json");
    std::error_code ec;
    // A file that exists but is not listed gets its own message, since a spelling hint would
    // mislead. The name is checked before the path is probed, and the error code keeps a file
    // system failure from throwing.
    if (safe_asset_name(name) && std::filesystem::is_regular_file(file, ec))
        return m + ": " + file.string() + " exists but is not listed in scenes/build.json";
    return m + did_you_mean(name, build_scenes_);
}

std::vector<std::string> Engine::prefab_names() const {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code, a missing folder gives an empty list instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(assets_dir() / "prefabs", ec))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

Result<> Engine::load_scene_now(const std::string& name) {
    if (build_index_of(name) < 0) return Error(unknown_scene_message(name));
    return load_scene_file(assets_dir() / "scenes" / (name + ".json"), name);
}

// The file need not be in the build list; its build index is then -1. An empty name falls back to
// the file's stem, so level1.json becomes level1.
Result<> Engine::load_scene_file(const std::filesystem::path& file, const std::string& name) {
    make_current();
    const Result<std::string> text = read_text(file, file_limit::scene);
    if (!text) return text.error();
    const Result<json> doc = parse_json_file(*text, file.string());
    if (!doc) return doc.error();
    StagedTree tree;
    try {
        tree = SceneBuilder(*this, file.string()).build_scene(*doc);
    } catch (const LoadError& e) {
        return e.error();
    }
    SceneInfo info;
    info.name = name.empty() ? file.stem().string() : name;
    info.build_index = build_index_of(info.name);
    info.file = file;
    replace_scene(std::move(tree), std::move(info));
    return {};
}

// One step of a staged load a frame: read and parse, build slices, the modules' preparations, then
// replace the scene.
void Engine::advance_staged_load() {
    // A slice of building per frame: well inside a frame's time beside the frame's own work.
    constexpr double kBuildSlice = 0.012;
    // There must be a staged load when this is called, as the pointer is not tested.
    StagedLoad& load = *staged_;
    // The reset frees the load that the reference above points to, so each use of fail returns at
    // once.
    auto fail = [&](const std::string& message) {
        log_error("scene '" + load.info.name + "' was not loaded: " + message);
        staged_.reset();
    };
    try {
        if (!load.builder) {
            const Result<std::string> text = read_text(load.info.file, file_limit::scene);
            if (!text) return fail(text.message());
            Result<json> doc = parse_json_file(*text, load.info.file.string());
            if (!doc) return fail(doc.message());
            // The document moves into the load, which outlives this call, before the builder that
            // works on over later frames is given it.
            load.doc = std::move(*doc);
            load.builder = std::make_unique<SceneBuilder>(*this, load.info.file.string());
            load.builder->begin_scene(load.doc);
            return;
        }
        if (!load.built) {
            if (load.builder->build_roots(kBuildSlice)) {
                load.tree = load.builder->finish_scene();
                load.built = true;
            }
            return;
        }
    } catch (const LoadError& e) {
        return fail(e.error().message());
    }
    // A module that is not ready returns false and is asked again on the next call. The counter
    // survives between calls, so finished modules are not asked twice.
    while (load.prepared_modules < modules_.size()) {
        if (!modules_[load.prepared_modules]->prepare_staged(load.tree.objects)) return;
        ++load.prepared_modules;
    }
    // Taken out of staged_ first, so the member is already null when callbacks run during the
    // replacement.
    const std::unique_ptr<StagedLoad> done = std::move(staged_);
    make_current();
    replace_scene(std::move(done->tree), std::move(done->info));
}

void Engine::unload_scene() {
    // Gathered into a separate list because destroy_now() edits roots_.
    std::vector<SceneObject*> roots;
    for (SceneObject* r : roots_)
        if (!r->kept_across_loads()) roots.push_back(r);
    destroy_now(roots);
}

// Pending destroys finish before the old scene goes, including those on objects that are kept.
// scene_ is set before adopt(), so awake() already sees the new scene's info; modules hear of the
// load next, and listeners last.
void Engine::replace_scene(StagedTree&& tree, SceneInfo info) {
    destroy_marked();
    unload_scene();
    scene_ = std::move(info);
    adopt(std::move(tree), nullptr);
    for (size_t mi = 0; mi < modules_.size(); ++mi) modules_[mi]->scene_loaded(scene_);
    std::erase_if(listeners_, [](const Listener& l) { return l.owner && !l.owner->target; });
    // Iterates a copy because a listener may add or remove listeners. The owner is checked again
    // in the loop since an earlier listener may have ended its life.
    const std::vector<Listener> listeners = listeners_;
    for (const auto& l : listeners) {
        if (l.owner && !l.owner->target) continue;
        try {
            l.fn(scene_);
        } catch (const std::exception& e) {
            log_exception(std::string("scene-loaded listener failed: ") + e.what());
        }
    }
}

// With an owner, the listener lapses once that object is gone; with null, it stays until removed
// by its id.
Engine::ListenerId Engine::add_scene_loaded_listener(std::function<void(const SceneInfo&)> fn,
                                                     const Object* owner) {
    const ListenerId id = next_listener_++;
    listeners_.push_back({id, std::move(fn), owner ? owner->life() : nullptr});
    return id;
}

void Engine::remove_scene_loaded_listener(ListenerId id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

Result<Ref<SceneObject>> Engine::load_prefab(const std::string& name) {
    // A cached prefab is returned without touching the disk, so later changes to its file go
    // unnoticed here.
    if (auto it = prefabs_.find(name); it != prefabs_.end()) return Ref<SceneObject>(it->second->root);
    if (!safe_asset_name(name)) return Error("not a prefab name");
    const auto file = assets_dir() / "prefabs" / (name + ".json");
    const Result<std::string> text = read_text(file, file_limit::prefab);
    if (!text) {
        std::error_code ec;
        // Tells a file that is there but unreadable from a missing one; the latter gets a
        // suggestion from the known prefab names.
        if (std::filesystem::exists(file, ec)) return text.error();
        return Error("no prefab file " + file.string() + did_you_mean(name, prefab_names()),
                     in_file(file.string()));
    }
    return load_prefab_text(name, *text);
}

Result<Ref<SceneObject>> Engine::load_prefab_text(const std::string& name, const std::string& text) {
    const std::string label = (assets_dir() / "prefabs" / (name + ".json")).string();
    // Holds the names now being built. If A contains B and B contains A, the nested request for A
    // finds its name here and fails instead of recursing without end.
    if (std::find(prefabs_loading_.begin(), prefabs_loading_.end(), name) != prefabs_loading_.end())
        return Error(label + ": the prefab contains itself", in_file(label));
    const Result<json> doc = parse_json_file(text, label);
    if (!doc) return doc.error();
    prefabs_loading_.push_back(name);
    StagedTree tree;
    try {
        tree = SceneBuilder(*this, label).build_prefab(*doc);
    } catch (const LoadError& e) {
        prefabs_loading_.pop_back();
        return e.error();
    }
    prefabs_loading_.pop_back();
    auto asset = std::make_unique<PrefabAsset>();
    asset->root = tree.roots.front();
    // Joined with true where adopt() passes false. The objects stay in the asset and out of
    // objects_, roots_ and the index, so they are not activated or found by look-ups.
    for (auto& o : tree.objects) CoreAccess::join(*o, this, true);
    asset->objects = std::move(tree.objects);
    Ref<SceneObject> root(asset->root);
    // Loading text under a name already cached replaces the earlier asset.
    prefabs_[name] = std::move(asset);
    return root;
}

}  // namespace engine
