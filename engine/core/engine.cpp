#include "engine/core/engine.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "engine/core/files.h"
#include "engine/core/guarded.h"
#include "engine/core/paths.h"
#include "engine/core/registry.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene_loader.h"

namespace engine {

namespace {

Engine* g_current = nullptr;

bool read_text(const std::filesystem::path& p, std::string& out) {
    auto text = read_file(p);
    if (!text) return false;
    out = std::move(*text);
    return true;
}

void collect_subtree(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (Transform* c : o.transform().children()) collect_subtree(c->object(), out);
}

bool safe_asset_name(const std::string& name) {
    return !name.empty() && name.find("..") == std::string::npos && name[0] != '/' &&
           name.find('\\') == std::string::npos;
}

}  // namespace

// ---- Time ----

float Time::delta() {
    const Clock& c = Engine::current().clock();
    return c.in_fixed_step ? c.fixed_delta : c.delta;
}
float Time::unscaled_delta() {
    return Engine::current().clock().unscaled_delta;
}
float Time::fixed_delta() {
    return Engine::current().clock().fixed_delta;
}
void Time::set_fixed_delta(float dt) {
    if (dt > 0) Engine::current().clock().fixed_delta = dt;
}
float Time::scale() {
    return Engine::current().clock().scale;
}
void Time::set_scale(float s) {
    Engine::current().clock().scale = std::max(0.0f, s);
}
double Time::time() {
    const Clock& c = Engine::current().clock();
    return c.in_fixed_step ? c.fixed_time : c.time;
}
double Time::unscaled_time() {
    return Engine::current().clock().unscaled_time;
}
int64_t Time::frame_count() {
    return Engine::current().clock().frame;
}

// ---- Engine ----

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
    g_current = this;
    clock_.fixed_delta = config_.fixed_delta;
    if (!config_.assets_dir.empty()) set_assets_dir(config_.assets_dir);
    prefs_ =
        config_.prefs_path.empty() ? std::make_unique<Prefs>() : std::make_unique<Prefs>(config_.prefs_path);
    app_.headless = config_.headless;
    routines_ = std::make_unique<RoutineScheduler>(*this);
    const std::string error = load_build_index();
    if (!error.empty()) log_warning(error);
}

Engine::~Engine() {
    g_current = this;
    destroy_now(std::vector<SceneObject*>(roots_));
    prefs_->commit();
    routines_.reset();
    modules_.clear();
    prefabs_.clear();
    if (g_current == this) g_current = nullptr;
}

Engine& Engine::current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}
Engine* Engine::current_or_null() {
    return g_current;
}

std::string Engine::load_build_index() {
    const auto file = assets_dir() / "scenes" / "build.json";
    std::string text;
    if (!read_text(file, text)) return "no build index at " + file.string();
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
        return file.string() + ": expected {\"scenes\": [names...]}";
    build_scenes_.clear();
    for (const auto& s : doc["scenes"]) {
        if (!s.is_string()) return file.string() + ": scene names are strings";
        build_scenes_.push_back(s.get<std::string>());
    }
    return "";
}

// ---- the frame ----

void Engine::step() {
    step(config_.frame_time);
}

void Engine::step(double dt) {
    g_current = this;
    clock_.frame++;
    clock_.unscaled_delta = static_cast<float>(dt);
    clock_.unscaled_time += dt;
    clock_.delta = std::min(static_cast<float>(dt), clock_.max_delta) * clock_.scale;
    clock_.time += clock_.delta;

    run_fixed_steps();

    // Module loops go by index: a callback inside one may create a module on its first use.
    for (size_t mi = 0; mi < modules_.size(); ++mi) modules_[mi]->input();
    run_posted();

    run_pending_starts();

    run_update_phase();

    run_due_delayed_destroys();
    routines_->run_due();
    for (size_t mi = 0; mi < modules_.size(); ++mi) modules_[mi]->after_update();

    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b->runnable_) guarded(*b, "late_update", [b] { b->late_update(); });
    }
    for (size_t mi = 0; mi < modules_.size(); ++mi) modules_[mi]->after_late_update();

    if (!config_.headless)
        for (size_t mi = 0; mi < modules_.size(); ++mi) modules_[mi]->draw();

    end_of_frame();
}

void Engine::run_update_phase() {
    // One try block around the loop keeps the hot path a plain virtual call; a throw is logged and
    // the loop goes on after the behaviour that threw.
    size_t i = 0;
    while (i < behaviours_.size()) {
        try {
            for (; i < behaviours_.size(); ++i) {
                Behaviour* b = behaviours_[i];
                if (b->runnable_) b->update();
            }
        } catch (const std::exception& e) {
            log_exception("update of '" + behaviours_[i]->object().path() + "' failed: " + e.what());
            ++i;
        } catch (...) {
            log_exception("update of '" + behaviours_[i]->object().path() + "' failed");
            ++i;
        }
    }
}

void Engine::run_frames(int64_t frames) {
    for (int64_t i = 0; i < frames && !app_.quit_requested(); ++i) step();
}

void Engine::run_seconds(double seconds) {
    const double end = clock_.unscaled_time + seconds - 1e-9;
    while (clock_.unscaled_time < end && !app_.quit_requested()) step();
}

void Engine::run_fixed_steps() {
    clock_.accumulator += clock_.delta;
    while (clock_.accumulator >= clock_.fixed_delta) {
        clock_.accumulator -= clock_.fixed_delta;
        clock_.fixed_time += clock_.fixed_delta;
        clock_.in_fixed_step = true;
        for (size_t i = 0; i < behaviours_.size(); ++i) {
            Behaviour* b = behaviours_[i];
            if (b->runnable_) guarded(*b, "fixed_update", [b] { b->fixed_update(); });
        }
        for (size_t mi = 0; mi < modules_.size(); ++mi) modules_[mi]->fixed_step(clock_.fixed_delta);
        clock_.in_fixed_step = false;
    }
}

void Engine::run_pending_starts() {
    for (size_t i = 0; i < pending_starts_.size(); ++i) {
        Behaviour* b = pending_starts_[i].get();
        if (!b) continue;
        b->start_queued_ = false;
        if (b->is_live() && !b->started_) {
            b->started_ = true;
            b->refresh_runnable();
            guarded(*b, "start", [b] { b->start(); });
        }
    }
    pending_starts_.clear();
}

void Engine::post(std::function<void()> task) {
    std::lock_guard lock(posted_mutex_);
    posted_.push_back(std::move(task));
}

void Engine::run_posted() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(posted_mutex_);
        tasks.swap(posted_);
    }
    for (auto& t : tasks) {
        try {
            t();
        } catch (const std::exception& e) {
            log_exception(std::string("main-thread task failed: ") + e.what());
        }
    }
}

void Engine::end_of_frame() {
    routines_->run_end_of_frame();
    destroy_marked();
    if (pending_load_) {
        SceneInfo next = *pending_load_;
        pending_load_.reset();
        const std::string error = load_scene_file(next.file, next.name);
        if (!error.empty()) log_error("scene '" + next.name + "' was not loaded: " + error);
    }
    if (prefs_->dirty()) prefs_->commit();
    if (behaviours_dirty_) {
        std::erase_if(behaviours_, [](Behaviour* b) { return b->destroyed_; });
        behaviours_dirty_ = false;
    }
}

// ---- lifecycle ----

void Engine::queue_start(Behaviour& b) {
    if (b.started_ || b.start_queued_) return;
    b.start_queued_ = true;
    pending_starts_.emplace_back(&b);
}

void Engine::component_attached(Component& c) {
    SceneObject& o = c.object();
    if (auto* b = dynamic_cast<Behaviour*>(&c)) behaviours_.push_back(b);
    if (!o.active_in_hierarchy_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        guarded(c, "awake", [&c] { c.awake(); });
    }
    if (!o.active_in_hierarchy_ || c.destroyed_) return;
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (b && !b->enabled_) return;
    if (c.live_) return;
    c.live_ = true;
    if (b) b->refresh_runnable();
    guarded(c, "on_enable", [&c] { c.on_enable(); });
    if (b && b->is_live()) queue_start(*b);
}

void Engine::behaviour_enabled_changed(Behaviour& b) {
    SceneObject& o = b.object();
    if (!o.active_in_hierarchy_ || b.destroyed_) return;
    if (b.enabled_ && !b.live_) {
        if (!b.awoken_) {
            b.awoken_ = true;
            guarded(b, "awake", [&b] { b.awake(); });
        }
        b.live_ = true;
        b.refresh_runnable();
        guarded(b, "on_enable", [&b] { b.on_enable(); });
        if (b.is_live()) queue_start(b);
    } else if (!b.enabled_ && b.live_) {
        b.live_ = false;
        b.refresh_runnable();
        guarded(b, "on_disable", [&b] { b.on_disable(); });
    }
}

void Engine::object_activation_changed(SceneObject& o) {
    const SceneObject* p = o.parent();
    const bool want = o.active_self_ && (!p || p->active_in_hierarchy_);
    if (want == o.active_in_hierarchy_) return;
    if (want)
        activate_tree(o);
    else
        deactivate_tree(o);
}

void Engine::activate_tree(SceneObject& root) {
    std::vector<SceneObject*> objs;
    std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
        if (!o.active_self_ || o.active_in_hierarchy_) return;
        objs.push_back(&o);
        for (Transform* c : o.transform().children()) collect(c->object());
    };
    collect(root);
    for (SceneObject* o : objs) o->active_in_hierarchy_ = true;
    for (SceneObject* o : objs) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            if (!o->active_in_hierarchy_) break;
            Component* c = o->components_[i].get();
            if (c->destroyed_) continue;
            if (!c->awoken_) {
                c->awoken_ = true;
                guarded(*c, "awake", [c] { c->awake(); });
                if (!o->active_in_hierarchy_) break;
            }
            auto* b = dynamic_cast<Behaviour*>(c);
            if ((b && !b->enabled_) || c->live_) continue;
            c->live_ = true;
            if (b) b->refresh_runnable();
            guarded(*c, "on_enable", [c] { c->on_enable(); });
            if (b && b->is_live()) queue_start(*b);
        }
    }
}

void Engine::deactivate_tree(SceneObject& root) {
    std::vector<SceneObject*> objs;
    std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
        if (!o.active_in_hierarchy_) return;
        objs.push_back(&o);
        for (Transform* c : o.transform().children()) collect(c->object());
    };
    collect(root);
    for (SceneObject* o : objs) o->active_in_hierarchy_ = false;
    for (SceneObject* o : objs) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            auto* b = dynamic_cast<Behaviour*>(c);
            if (b) routines_->stop_all(*b);
            if (!c->live_) continue;
            c->live_ = false;
            if (b) b->refresh_runnable();
            guarded(*c, "on_disable", [c] { c->on_disable(); });
        }
    }
}

void Engine::adopt(StagedTree&& tree, SceneObject* parent) {
    for (auto& o : tree.objects) {
        o->engine_ = this;
        o->asset_ = false;
        for (auto& c : o->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours_.push_back(b);
    }
    for (SceneObject* r : tree.roots) {
        if (parent) {
            r->transform_->parent_ = parent->transform_;
            parent->transform_->children_.push_back(r->transform_);
        } else {
            roots_.push_back(r);
        }
    }
    for (auto& o : tree.objects) objects_.push_back(std::move(o));
    for (SceneObject* r : tree.roots) object_activation_changed(*r);
}

// ---- creating and destroying ----

SceneObject& Engine::create_object(std::string name, SceneObject* parent) {
    StagedTree tree;
    auto o = std::make_unique<SceneObject>(std::move(name));
    SceneObject& ref = *o;
    tree.roots.push_back(o.get());
    tree.objects.push_back(std::move(o));
    adopt(std::move(tree), parent);
    return ref;
}

SceneObject* Engine::instantiate(const SceneObject& original, SceneObject* parent) {
    StagedTree tree;
    SceneObject* copy = clone_tree(original, tree);
    tree.roots.push_back(copy);
    adopt(std::move(tree), parent);
    return copy;
}

SceneObject* Engine::instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                                 SceneObject* parent) {
    StagedTree tree;
    SceneObject* copy = clone_tree(original, tree);
    tree.roots.push_back(copy);
    // Placed before it wakes, so awake() already sees where it stands.
    if (parent) {
        copy->transform_->parent_ = parent->transform_;
        copy->transform().set_position(position);
        copy->transform().set_rotation(rotation);
        copy->transform_->parent_ = nullptr;
    } else {
        copy->transform().local_position = position;
        copy->transform().local_rotation = rotation;
    }
    adopt(std::move(tree), parent);
    return copy;
}

void Engine::destroy(SceneObject& o, float delay) {
    if (o.asset_) {
        log_error("'" + o.path() + "' is a prefab asset and cannot be destroyed");
        return;
    }
    if (delay > 0) {
        delayed_destroys_.push_back({o.life(), clock_.time + delay});
        return;
    }
    if (o.destroy_pending_) return;
    o.destroy_pending_ = true;
    marked_objects_.push_back(&o);
}

void Engine::destroy(Component& c, float delay) {
    if (&c == &c.object().transform()) {
        log_error("the transform of '" + c.object().path() + "' cannot be destroyed on its own");
        return;
    }
    if (c.object().asset_) return;
    if (delay > 0) {
        delayed_destroys_.push_back({c.life(), clock_.time + delay});
        return;
    }
    if (c.destroy_pending_) return;
    c.destroy_pending_ = true;
    marked_components_.push_back(&c);
}

void Engine::run_due_delayed_destroys() {
    if (delayed_destroys_.empty()) return;
    std::vector<DelayedDestroy> due;
    std::erase_if(delayed_destroys_, [&](const DelayedDestroy& d) {
        if (!d.target->target) return true;
        if (clock_.time < d.due) return false;
        due.push_back(d);
        return true;
    });
    for (auto& d : due) {
        if (!d.target->target) continue;
        if (auto* o = dynamic_cast<SceneObject*>(d.target->target))
            destroy(*o);
        else if (auto* c = dynamic_cast<Component*>(d.target->target))
            destroy(*c);
    }
}

void Engine::destroy_marked() {
    while (!marked_objects_.empty() || !marked_components_.empty()) {
        std::vector<std::shared_ptr<Life>> objs, comps;
        for (SceneObject* o : marked_objects_) objs.push_back(o->life());
        for (Component* c : marked_components_) comps.push_back(c->life());
        marked_objects_.clear();
        marked_components_.clear();
        for (auto& l : comps)
            if (l->target) destroy_component_now(static_cast<Component&>(*l->target));
        std::vector<SceneObject*> roots;
        for (auto& l : objs)
            if (l->target) roots.push_back(static_cast<SceneObject*>(l->target));
        // A marked child of a marked parent goes with its parent.
        std::unordered_set<SceneObject*> marked(roots.begin(), roots.end());
        std::erase_if(roots, [&](SceneObject* o) {
            for (SceneObject* p = o->parent(); p; p = p->parent())
                if (marked.count(p)) return true;
            return false;
        });
        if (!roots.empty()) destroy_now(roots);
    }
}

void Engine::destroy_now(SceneObject& root) {
    destroy_now(std::vector<SceneObject*>{&root});
}

void Engine::destroy_now(const std::vector<SceneObject*>& roots) {
    std::vector<SceneObject*> objs;
    for (SceneObject* r : roots) collect_subtree(*r, objs);
    for (SceneObject* o : objs) {
        o->destroy_pending_ = true;
        for (auto& c : o->components_) {
            if (!c->live_) continue;
            c->live_ = false;
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->refresh_runnable();
            guarded(*c, "on_disable", [&c] { c->on_disable(); });
        }
    }
    for (SceneObject* o : objs) {
        for (auto& c : o->components_) {
            if (c->awoken_ && !c->destroyed_) guarded(*c, "on_destroy", [&c] { c->on_destroy(); });
            c->destroyed_ = true;
            routines_->forget(*c);
        }
        for (size_t mi = 0; mi < modules_.size(); ++mi) modules_[mi]->object_destroyed(*o);
    }
    std::unordered_set<SceneObject*> gone(objs.begin(), objs.end());
    for (SceneObject* r : roots) {
        if (Transform* p = r->transform_->parent_; p && !gone.count(&p->object()))
            std::erase(p->children_, r->transform_);
        r->transform_->parent_ = nullptr;
    }
    std::erase_if(roots_, [&](SceneObject* r) { return gone.count(r) > 0; });
    // Behaviours leave the update list now: their objects are freed below.
    std::erase_if(behaviours_, [](Behaviour* b) { return b->destroyed_; });
    std::erase_if(objects_, [&](const std::unique_ptr<SceneObject>& o) { return gone.count(o.get()) > 0; });
}

void Engine::destroy_component_now(Component& c) {
    SceneObject& o = c.object();
    if (c.live_) {
        c.live_ = false;
        if (auto* b = dynamic_cast<Behaviour*>(&c)) b->refresh_runnable();
        guarded(c, "on_disable", [&c] { c.on_disable(); });
    }
    if (c.awoken_) guarded(c, "on_destroy", [&c] { c.on_destroy(); });
    c.destroyed_ = true;
    routines_->forget(c);
    if (dynamic_cast<Behaviour*>(&c)) std::erase_if(behaviours_, [&c](Behaviour* b) { return b == &c; });
    std::erase_if(o.components_, [&c](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

void Engine::keep_across_loads(SceneObject& o) {
    SceneObject& root = o.transform().root().object();
    root.keep_ = true;
}

// ---- look-ups ----

void Engine::visit_objects(const std::function<bool(SceneObject&)>& fn) const {
    std::function<bool(SceneObject&)> walk = [&](SceneObject& o) {
        if (!fn(o)) return false;
        for (Transform* c : o.transform().children())
            if (!walk(c->object())) return false;
        return true;
    };
    const std::vector<SceneObject*> roots = roots_;
    for (SceneObject* r : roots)
        if (!walk(*r)) return;
}

SceneObject* Engine::find(std::string_view name) const {
    SceneObject* found = nullptr;
    if (name.find('/') != std::string_view::npos) {
        const std::string_view head = name.substr(0, name.find('/'));
        for (SceneObject* r : roots_)
            if (r->name == head)
                if (Transform* t = r->transform().find(name.substr(name.find('/') + 1)))
                    if (t->object().active_in_hierarchy()) return &t->object();
        return nullptr;
    }
    visit_objects([&](SceneObject& o) {
        if (o.active_in_hierarchy() && o.name == name) found = &o;
        return found == nullptr;
    });
    return found;
}

SceneObject* Engine::find_with_tag(std::string_view tag) const {
    SceneObject* found = nullptr;
    visit_objects([&](SceneObject& o) {
        if (o.active_in_hierarchy() && o.tag == tag) found = &o;
        return found == nullptr;
    });
    return found;
}

std::vector<SceneObject*> Engine::find_all_with_tag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    visit_objects([&](SceneObject& o) {
        if (o.active_in_hierarchy() && o.tag == tag) out.push_back(&o);
        return true;
    });
    return out;
}

// ---- scenes ----

int Engine::build_index_of(std::string_view name) const {
    for (size_t i = 0; i < build_scenes_.size(); ++i)
        if (build_scenes_[i] == name) return static_cast<int>(i);
    return -1;
}

bool Engine::load_scene(const std::string& name) {
    const int index = build_index_of(name);
    if (index < 0) {
        log_error("scene '" + name + "' is not in the build index");
        return false;
    }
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

std::string Engine::load_scene_now(const std::string& name) {
    if (build_index_of(name) < 0) return "unknown scene '" + name + "'";
    return load_scene_file(assets_dir() / "scenes" / (name + ".json"), name);
}

std::string Engine::load_scene_file(const std::filesystem::path& file, const std::string& name) {
    g_current = this;
    std::string text;
    if (!read_text(file, text)) return file.string() + ": cannot read the file";
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) return file.string() + ": not valid JSON";
    StagedTree tree;
    try {
        tree = SceneBuilder(*this, file.string()).build_scene(doc);
    } catch (const LoadError& e) {
        return e.what();
    }
    SceneInfo info;
    info.name = name.empty() ? file.stem().string() : name;
    info.build_index = build_index_of(info.name);
    info.file = file;
    return replace_scene(std::move(tree), std::move(info));
}

void Engine::unload_scene() {
    std::vector<SceneObject*> roots;
    for (SceneObject* r : roots_)
        if (!r->keep_) roots.push_back(r);
    destroy_now(roots);
}

std::string Engine::replace_scene(StagedTree&& tree, SceneInfo info) {
    destroy_marked();
    unload_scene();
    scene_ = std::move(info);
    adopt(std::move(tree), nullptr);
    for (size_t mi = 0; mi < modules_.size(); ++mi) modules_[mi]->scene_loaded(scene_);
    std::erase_if(listeners_, [](const Listener& l) { return l.owner && !l.owner->target; });
    const std::vector<Listener> listeners = listeners_;
    for (const auto& l : listeners) {
        if (l.owner && !l.owner->target) continue;
        try {
            l.fn(scene_);
        } catch (const std::exception& e) {
            log_exception(std::string("scene-loaded listener failed: ") + e.what());
        }
    }
    return "";
}

Engine::ListenerId Engine::add_scene_loaded_listener(std::function<void(const SceneInfo&)> fn,
                                                     const Object* owner) {
    const ListenerId id = next_listener_++;
    listeners_.push_back({id, std::move(fn), owner ? owner->life() : nullptr});
    return id;
}

void Engine::remove_scene_loaded_listener(ListenerId id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

Ref<SceneObject> Engine::load_prefab(const std::string& name, std::string* error) {
    if (auto it = prefabs_.find(name); it != prefabs_.end()) return Ref<SceneObject>(it->second->root);
    if (!safe_asset_name(name)) {
        if (error) *error = "not a prefab name";
        return {};
    }
    const auto file = assets_dir() / "prefabs" / (name + ".json");
    std::string text;
    if (!read_text(file, text)) {
        if (error) *error = file.string() + ": cannot read the file";
        return {};
    }
    return load_prefab_text(name, text, error);
}

Ref<SceneObject> Engine::load_prefab_text(const std::string& name, const std::string& text,
                                          std::string* error) {
    const std::string label = (assets_dir() / "prefabs" / (name + ".json")).string();
    if (std::find(prefabs_loading_.begin(), prefabs_loading_.end(), name) != prefabs_loading_.end()) {
        if (error) *error = label + ": the prefab contains itself";
        return {};
    }
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        if (error) *error = label + ": not valid JSON";
        return {};
    }
    prefabs_loading_.push_back(name);
    StagedTree tree;
    try {
        tree = SceneBuilder(*this, label).build_prefab(doc);
    } catch (const LoadError& e) {
        prefabs_loading_.pop_back();
        if (error) *error = e.what();
        return {};
    }
    prefabs_loading_.pop_back();
    auto asset = std::make_unique<PrefabAsset>();
    asset->root = tree.roots.front();
    for (auto& o : tree.objects) {
        o->engine_ = this;
        o->asset_ = true;
    }
    asset->objects = std::move(tree.objects);
    Ref<SceneObject> root(asset->root);
    prefabs_[name] = std::move(asset);
    return root;
}

// ---- state read-out ----

json Engine::dump_state() const {
    json out;
    out["scene"] = {{"name", scene_.name}, {"build_index", scene_.build_index}};
    out["time"] = {{"time", clock_.time},
                   {"unscaled_time", clock_.unscaled_time},
                   {"delta", clock_.delta},
                   {"unscaled_delta", clock_.unscaled_delta},
                   {"fixed_delta", clock_.fixed_delta},
                   {"fixed_time", clock_.fixed_time},
                   {"scale", clock_.scale},
                   {"frame_count", clock_.frame}};
    json prefs = json::object();
    for (const auto& [k, v] : prefs_->values()) {
        if (std::holds_alternative<int32_t>(v))
            prefs[k] = {{"type", "int"}, {"value", std::get<int32_t>(v)}};
        else
            prefs[k] = {{"type", "float"}, {"value", std::get<float>(v)}};
    }
    out["prefs"] = prefs;
    std::function<json(const SceneObject&)> node = [&](const SceneObject& o) {
        json n = {{"name", o.name},
                  {"tag", o.tag},
                  {"active", o.active_self()},
                  {"active_in_hierarchy", o.active_in_hierarchy()}};
        json comps = json::array();
        for (const auto& c : o.components()) {
            if (c.get() == &o.transform()) continue;
            const TypeInfo* info = c->type_info();
            comps.push_back(info ? info->name : std::string("?"));
        }
        n["components"] = comps;
        if (o.kept_across_loads()) n["kept"] = true;
        json kids = json::array();
        for (const Transform* t : o.transform().children()) kids.push_back(node(t->object()));
        n["children"] = kids;
        return n;
    };
    json objects = json::array();
    for (const SceneObject* r : roots_) objects.push_back(node(*r));
    out["objects"] = objects;
    return out;
}

}  // namespace engine
