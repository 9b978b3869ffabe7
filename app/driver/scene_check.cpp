/*
 * Builds one scene or prefab in a headless engine, without running its frames, and reports what
 * would go wrong in play as errors and warnings. check_report turns the target into a file, reads,
 * parses and builds it, then hands the tree to SceneChecker, which appends to the same report;
 * check_file prints that and gives an exit code. A scene's checks depend on their order: the
 * gameplay lookup fills the sets of level roots, switched-on objects and forms, the obstacle list
 * is collected with those, and the mover, nav and level checks read the obstacles. A prefab gets
 * only the check for repeated names.
 */
#include "app/driver/scene_check.h"

#include "app/driver/json_positions.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>

#include "combat/enemies/AI_Contoller.h"
#include "combat/pickups/Dron_Portal.h"
#include "controls/MenuActions.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/json_read.h"
#include "engine/core/paths.h"
#include "engine/core/scene_loader.h"
#include "engine/core/suggest.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/LevelList.h"
#include "menu/MainMenuScript.h"

namespace robot_game {

namespace {

using engine::Collider;
using engine::ColliderGeometry;
using engine::SceneObject;
using engine::Vec3;

// True when the two are the same object or one is an ancestor of the other; two siblings under one
// parent are not related. obstacle_at uses it so that an object is not reported for being inside
// its own collider, a parent's or a child's.
bool related(const SceneObject& a, const SceneObject& b) {
    for (const SceneObject* p = &a; p; p = p->parent())
        if (p == &b) return true;
    for (const SceneObject* p = &b; p; p = p->parent())
        if (p == &a) return true;
    return false;
}

// Whether a point lies inside a collider's shape, by more than a skin: standing on a box is not
// being in it.
bool inside(const ColliderGeometry& g, const Vec3& p) {
    constexpr float kSkin = 0.05f;
    // The point is moved into the collider's own frame, so the tests below can treat the shape as
    // centred at the origin and unrotated.
    const Vec3 local = glm::inverse(g.rotation) * (p - g.position);
    switch (g.shape) {
        case engine::ColliderShape::box:
            // The skin comes off every face: with a half extent of 0.5, a local offset of 0.44 is
            // inside and 0.46 is not. A box with a half extent of 0.05 or less contains nothing.
            return std::abs(local.x) < g.half_extents.x - kSkin &&
                   std::abs(local.y) < g.half_extents.y - kSkin &&
                   std::abs(local.z) < g.half_extents.z - kSkin;
        case engine::ColliderShape::sphere:
            return glm::length(local) < g.radius - kSkin;
        case engine::ColliderShape::capsule: {
            // Half the length of the capsule's inner segment: height 2 and radius 0.5 give 0.5. A
            // height below the diameter would make this negative and break the clamp below, whose
            // low bound must not exceed its high one; at zero the capsule acts as a sphere.
            const float half = std::max(0.0f, g.height * 0.5f - g.radius);
            Vec3 nearest = local;
            // Dropping the two cross axes and clamping the long one gives the segment's nearest
            // point to the tested point, and the distance to it is then compared with the radius.
            for (int i = 0; i < 3; ++i)
                if (i != g.axis) nearest[i] = 0;
            nearest[g.axis] = std::clamp(local[g.axis], -half, half);
            return glm::length(local - nearest) < g.radius - kSkin;
        }
    }
    // A shape the switch does not name holds no point, so it never causes a warning.
    return false;
}

std::string fmt_vec(const Vec3& v) {
    return fmt::format("({:g}, {:g}, {:g})", v.x, v.y, v.z);
}

// Meant for one run over one built tree: the sets and the obstacle list only grow, so a second
// run_scene would collect each obstacle twice. It keeps references to the roots, the report and
// the failed components, which must outlive it.
class SceneChecker {
  public:
    // The file string becomes the start of each object message, and check_report matches on that
    // start to add positions, so both must use the same string.
    SceneChecker(std::string file, const std::vector<SceneObject*>& roots, CheckReport& report,
                 const std::set<const engine::Component*>& failed)
        : file_(std::move(file)), roots_(roots), report_(report), failed_(failed) {}

    void run_scene() {
        find_gameplay();
        check_camera();
        check_sibling_names();
        collect_obstacles();
        check_movers();
        check_nav_agents();
        // Half-read level data would only add noise to the errors that say why.
        if (gm_ && failed_.count(gm_))
            warning(&gm_->object(),
                    "the per-level checks are left out until the GamePlayManager's fields load");
        else if (gm_)
            check_levels();
        check_level_list();
        check_needs();
    }
    // Works without find_gameplay because the name check reads nothing but the roots and their
    // children.
    void run_prefab() { check_sibling_names(); }

  private:
    // A collider with its geometry worked out once, when collected. The level is an index into
    // GamePlayManager.Levels, or -1 for what stands outside every level. The collider pointer is
    // borrowed from the tree.
    struct Obstacle {
        const Collider* collider;
        ColliderGeometry geometry;
        int level;
    };

    void error(const SceneObject* o, const std::string& what) { report_.errors.push_back(where(o) + what); }
    void warning(const SceneObject* o, const std::string& what) {
        report_.warnings.push_back(where(o) + what);
    }
    // Gives "file: object 'path': ", the form that check_report looks for when it adds a position.
    // With a null object only the file is named, and such a message gets no position.
    std::string where(const SceneObject* o) const {
        return file_ + ": " + (o ? "object '" + o->path() + "': " : std::string());
    }

    // Walks depth first, a parent before its children and the roots in order, active or not.
    // Callers that keep the first match therefore get the one highest and earliest in the tree.
    void visit(const std::function<void(SceneObject&)>& fn) const {
        std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
            fn(o);
            for (engine::Transform* c : o.transform().children()) walk(c->object());
        };
        for (SceneObject* r : roots_) walk(*r);
    }

    // Present when play is under way: active as the file has it, where the objects that code switches
    // on (level roots, what a portal reveals) count as on.
    bool present(const SceneObject& o) const {
        // One inactive object on the way up is enough to hide everything below it, unless code
        // switches that object on. A level root saved inactive still has its active children
        // present, but a child that is itself inactive under it is not.
        for (const SceneObject* p = &o; p; p = p->parent())
            if (!p->active_self() && !switched_.count(p)) return false;
        return true;
    }
    int level_of(const SceneObject& o) const {
        // The search goes upwards from the object, so the nearest level root decides; -1 means
        // that no level holds it.
        for (const SceneObject* p = &o; p; p = p->parent())
            if (auto it = level_roots_.find(p); it != level_roots_.end()) return it->second;
        return -1;
    }
    // The gameplay forms are placed at the level's start point when it begins, not where the file has them.
    bool is_form(const SceneObject& o) const {
        for (const SceneObject* p = &o; p; p = p->parent())
            if (forms_.count(p)) return true;
        return false;
    }

    void find_gameplay() {
        // Portals are gathered over the whole scene, before the early return, so what they reveal
        // counts as on even where there is no GamePlayManager.
        visit([&](SceneObject& o) {
            if (!gm_)
                if (auto* g = o.get_component<GamePlayManager>()) gm_ = g;
            for (auto* portal : o.get_components<Dron_Portal>())
                if (SceneObject* hidden = portal->NewEnemies.get()) switched_.insert(hidden);
        });
        if (!gm_) return;
        for (size_t i = 0; i < gm_->Levels.size(); ++i)
            if (SceneObject* l = gm_->Levels[i].get()) {
                // emplace keeps the first index when one root is listed twice: a root at entries 0
                // and 3 makes its objects belong to level 0. Empty entries are skipped here and
                // reported by check_level.
                level_roots_.emplace(l, static_cast<int>(i));
                switched_.insert(l);
            }
        // Only the listed objects are stored; is_form climbs the parents, so everything below a
        // form counts as part of it.
        for (const auto* list : {&gm_->shoot_player, &gm_->car_player, &gm_->drown_player})
            for (const auto& r : *list)
                if (r.get()) forms_.insert(r.get());
    }

    // A screen-overlay canvas draws without a camera, but nothing of the 3D world does.
    void check_camera() {
        // Three outcomes without a camera: a scene with a model is an error, one with neither
        // model nor overlay canvas is an error with another text, and one with an overlay canvas
        // alone passes, as a menu may.
        bool camera = false, overlay = false;
        const SceneObject* model = nullptr;
        visit([&](SceneObject& o) {
            if (!present(o)) return;
            for (auto* c : o.get_components<engine::Camera>()) camera = camera || c->enabled();
            for (auto* c : o.get_components<engine::Canvas>())
                overlay = overlay || (c->enabled() && c->render_mode == engine::CanvasMode::screen_overlay);
            // One model is enough, since it only serves as the example named in the message.
            if (!model && o.get_component<engine::MeshRenderer>()) model = &o;
        });
        if (camera) return;
        if (model)
            error(nullptr, "no active camera: nothing of the world is drawn ('" + model->path() +
                               "' and every other model stay unseen; add an object with a Camera component)");
        else if (!overlay)
            error(nullptr,
                  "no active camera: the window stays black (add an object with a Camera component)");
    }

    void check_sibling_names() {
        // Gives one warning per repeated name, not per object: three children named "Wall" make a
        // single message with the count 3. A null parent stands for the top level.
        auto check = [&](const std::vector<SceneObject*>& siblings, const SceneObject* parent) {
            std::map<std::string, int> count;
            for (const SceneObject* s : siblings) count[s->name]++;
            for (const auto& [name, n] : count)
                if (n > 1)
                    warning(parent,
                            fmt::format("{} objects named '{}' {}: a path to '{}' names only the first", n,
                                        name, parent ? "among its children" : "at the top level",
                                        parent ? parent->path() + "/" + name : name));
        };
        // The roots are nobody's children, so the walk below would not compare them with each
        // other.
        check(roots_, nullptr);
        visit([&](SceneObject& o) {
            std::vector<SceneObject*> kids;
            for (engine::Transform* c : o.transform().children()) kids.push_back(&c->object());
            check(kids, &o);
        });
    }

    // Static colliders, as the physics and the nav mesh see them.
    void collect_obstacles() {
        visit([&](SceneObject& o) {
            if (!present(o)) return;
            for (const Collider* c : o.get_components<Collider>()) {
                // Triggers and disabled colliders block nothing, so they neither trap a mover nor
                // shape the nav mesh.
                if (!c->enabled() || c->is_trigger) continue;
                // A collider that belongs to a Rigidbody or a NavAgent moves with it, and counting
                // it would make a body an obstacle for the others at the place where it merely
                // starts.
                if (o.get_component_in_parent<engine::Rigidbody>() ||
                    o.get_component_in_parent<engine::NavAgent>())
                    continue;
                const ColliderGeometry g = c->geometry();
                // A degenerate shape has nothing to stand in or on. The level is stored now, so
                // that later tests compare two numbers instead of climbing the parents again.
                if (!g.degenerate()) obstacles_.push_back({c, g, level_of(o)});
            }
        });
    }
    // Outside any level, only what is outside every level; in a level, that and the level's own.
    bool in_context(const Obstacle& ob, int level) const { return ob.level < 0 || ob.level == level; }

    // Returns the first match in the order collected, or null. The pointer goes into obstacles_,
    // so it holds only while nothing more is added to that list. With a null self no collider is
    // exempt.
    const Obstacle* obstacle_at(const Vec3& p, int level, const SceneObject* self) const {
        for (const auto& ob : obstacles_) {
            if (!in_context(ob, level)) continue;
            if (self && related(*self, ob.collider->object())) continue;
            if (inside(ob.geometry, p)) return &ob;
        }
        return nullptr;
    }

    void check_movers() {
        visit([&](SceneObject& o) {
            // Forms are left out because the file's position is not where they start playing.
            if (!present(o) || is_form(o)) return;
            const bool moves = o.get_component<engine::NavAgent>() || o.get_component<engine::Rigidbody>() ||
                               o.get_component<AI_Contoller>();
            if (!moves) return;
            const Vec3 p = o.transform().position();
            // Passing the object itself matters: one with an AI_Contoller but no Rigidbody or
            // NavAgent still has its colliders in obstacles_, and would otherwise be reported as
            // stuck inside itself.
            if (const Obstacle* ob = obstacle_at(p, level_of(o), &o))
                warning(&o, fmt::format("starts at {} inside the static collider of '{}': it cannot move out",
                                        fmt_vec(p), ob->collider->object().path()));
        });
    }

    // Builds the mesh for a level on first use and keeps it; level -1 is the ground outside every
    // level. It must not be called before collect_obstacles, as a mesh made from an empty list
    // would be kept for the rest of the run.
    const engine::NavMesh* mesh_for(int level) {
        auto it = meshes_.find(level);
        // A null entry is an answer too: a level without a mesh is not built again for each agent
        // that asks.
        if (it != meshes_.end()) return it->second.get();
        std::vector<Vec3> verts;
        std::vector<int> tris;
        for (const auto& ob : obstacles_)
            if (in_context(ob, level)) engine::add_collider_box(ob.geometry, verts, tris);
        std::unique_ptr<engine::NavMesh> mesh;
        std::string error;
        if (!tris.empty()) mesh = engine::NavMesh::build(verts, tris, engine::NavMeshSettings{}, error);
        // The map owns the mesh and each level is stored once, so the raw pointer stays valid for
        // the checker's lifetime.
        return (meshes_[level] = std::move(mesh)).get();
    }

    void check_nav_agents() {
        visit([&](SceneObject& o) {
            if (!present(o) || is_form(o)) return;
            for (const engine::NavAgent* a : o.get_components<engine::NavAgent>()) {
                if (!a->enabled()) continue;
                const int level = level_of(o);
                const engine::NavMesh* mesh = mesh_for(level);
                Vec3 p = o.transform().position();
                // The object's origin sits base_offset above the point where the agent touches the
                // ground. An object at y 1 with an offset of 1 is looked up at y 0.
                p.y -= a->base_offset;
                // As far off the mesh as an agent may stand and still walk on it.
                if (!mesh)
                    warning(
                        &o,
                        "has a nav agent, but there is no nav mesh (no static collider to walk on): it walks "
                        "straight at its destinations");
                else if (!mesh->nearest_point(p, {2, 4, 2}))
                    warning(&o,
                            fmt::format("its nav agent at {} is off the nav mesh: it walks straight at its "
                                        "destinations, through obstacles",
                                        fmt_vec(p)));
            }
        });
    }

    void check_levels() {
        const GamePlayManager& gm = *gm_;
        const SceneObject* at = &gm.object();
        // The longest of the four lists sets the number of levels, so a shorter one is what gets
        // reported. With 10 Levels and 9 EV records, levels is 10 and the message says that level
        // 9 has no quota record.
        const size_t levels =
            std::max({gm.Levels.size(), gm.EV.size(), gm.Player_Positions.size(), gm.Objective_Texts.size()});
        // Compares one list's size with that number; a longer list passes. The wording follows the
        // gap: 9 of 10 gives "level 9 has no", 7 of 10 gives "levels 7 to 9 have no".
        auto per_level = [&](const char* array, size_t size, const char* holds) {
            if (size >= levels) return;
            error(at, fmt::format("GamePlayManager.{} has {} entries for {} levels: level{} {} ha{} no {}",
                                  array, size, levels, levels - size > 1 ? "s" : "",
                                  levels - size > 1 ? fmt::format("{} to {}", size, levels - 1)
                                                    : std::to_string(size),
                                  levels - size > 1 ? "ve" : "s", holds));
        };
        per_level("EV", gm.EV.size(), "quota record");
        per_level("Levels", gm.Levels.size(), "root object");
        per_level("Player_Positions", gm.Player_Positions.size(), "start point");
        per_level("Objective_Texts", gm.Objective_Texts.size(), "objective text");
        per_level("Per_Level_Score", gm.Per_Level_Score.size(), "coin reward");
        per_level("dron_array", gm.dron_array.size(), "entry (null where the level shows nothing)");

        // The entries are known by their place, root first, then body, then camera, so a missing
        // or empty one cannot be made up for by a later one. Entries past `need` are not looked
        // at.
        auto forms = [&](const char* array, const GamePlayManager::Objects& list, size_t need) {
            if (list.size() < need)
                error(at, fmt::format("GamePlayManager.{} needs {} entries (root, body{}), it has {}", array,
                                      need, need > 2 ? ", camera" : "", list.size()));
            // The smaller size keeps the loop inside a list that is too short, which has just been
            // reported.
            for (size_t i = 0; i < std::min(list.size(), need); ++i)
                if (!list[i]) error(at, fmt::format("GamePlayManager.{}[{}] is empty", array, i));
        };
        forms("shoot_player", gm.shoot_player, 3);
        forms("car_player", gm.car_player, 2);
        forms("drown_player", gm.drown_player, 2);

        bool kits = false;
        // True when some level asks for kits and has no spots of its own, so that it falls back on
        // the shared HealthKitPos. An index past the end of Level_Kit_Spots counts as having none.
        for (size_t i = 0; i < gm.EV.size(); ++i)
            kits = kits ||
                   (gm.EV[i].HealthKitToPic > 0 && !(i < gm.Level_Kit_Spots.size() && gm.Level_Kit_Spots[i]));
        if (kits && gm.HealthKitPos.empty())
            error(at,
                  "levels ask for health kits (EV[].HealthKitToPic), but GamePlayManager.HealthKitPos is "
                  "empty");
        if (kits && !gm.healthKit)
            error(at, "levels ask for health kits, but GamePlayManager.healthKit is empty");

        // The index can run past the end of any single list, since `levels` is the largest size;
        // check_level must therefore test each list's size before reading from it.
        for (size_t i = 0; i < levels; ++i) check_level(i);
        // What the controller itself finds missing when it wakes, before anyone plays.
        for (const std::string& f : gm.scene_faults())
            if (f.find("has no entry") == std::string::npos || f.find("level 0") == std::string::npos)
                error(at, "GamePlayManager: " + f);
    }

    // What components look for at run time: tagged or named objects. Objects code switches on count.
    void check_needs() {
        // Tags and names are gathered in a full pass of their own, because a need may be met by an
        // object that comes later in the tree than the one that has it.
        std::set<std::string> tags, names, asked;
        visit([&](SceneObject& o) {
            tags.insert(o.tag());
            names.insert(o.name);
        });
        visit([&](SceneObject& o) {
            for (const auto& c : o.components()) {
                const engine::TypeInfo* info = c->type_info();
                // The insert stands last on purpose: an object that is not present must not use up
                // its type's one turn. Each component type is thus checked once, at the first
                // present object that carries it.
                if (!info || !present(o) || !asked.insert(info->name).second) continue;
                for (const engine::TypeNeed& need : info->needs) {
                    if (!need.tag.empty() && !tags.count(need.tag))
                        warning(&o,
                                fmt::format("{} looks for an object tagged \"{}\" and the scene has none: {}",
                                            info->name, need.tag, need.why));
                    if (!need.object.empty() && !names.count(need.object))
                        warning(&o,
                                fmt::format("{} looks for an object named \"{}\" and the scene has none: {}",
                                            info->name, need.object, need.why));
                }
            }
        });
        // A gate counts what enters by the tag of its top object, which for the Zindle is the rig's top.
        const SceneObject* gate = nullptr;
        visit([&](SceneObject& o) {
            if (!gate && present(o))
                for (const auto& c : o.components())
                    if (c->type_info() &&
                        (c->type_info()->name == "GateDetector" || c->type_info()->name == "TrackBuilder"))
                        gate = &o;
        });
        // Entry 1 is the form's body, in the order that the forms check in check_levels expects; a
        // shorter list or an empty entry leaves out the tag test.
        const SceneObject* flyer = gm_ && gm_->drown_player.size() > 1 ? gm_->drown_player[1].get() : nullptr;
        if (gate && flyer) {
            // Climbs to the object without a parent, whose tag is the one that counts.
            const SceneObject* top = flyer;
            while (top->parent()) top = top->parent();
            if (top->tag() != "Player")
                warning(gate,
                        fmt::format("the race gates count the Zindle only when its top object '{}' carries "
                                    "the tag \"Player\" (it has \"{}\")",
                                    top->path(), top->tag()));
        }
    }

    // The gameplay scene's levels and the menu's buttons against the one list of levels.
    void check_level_list() {
        const MainMenuScript* menu = nullptr;
        visit([&](SceneObject& o) {
            if (!menu) menu = o.get_component<MainMenuScript>();
        });
        // The levels are compared only in the scene that the list itself names, matched by file
        // name without folder or extension, so another scene with a GamePlayManager is not held to
        // the list.
        const bool plays = gm_ && std::filesystem::path(file_).stem() == list_scene();
        if (!plays && !menu) return;
        const engine::Result<LevelList> list = LevelList::read();
        if (!list) {
            // The list's own message is passed on without this scene's file name in front, since
            // the trouble is not in this scene.
            report_.errors.push_back(list.message());
            return;
        }
        const std::string source = "the level list (resources/levels.json)";
        if (plays) {
            const GamePlayManager& gm = *gm_;
            if (static_cast<int>(gm.Levels.size()) != list->count())
                error(&gm.object(), fmt::format("GamePlayManager.Levels has {} entries, but {} has {} levels",
                                                gm.Levels.size(), source, list->count()));
            // Stops at the shorter of the two, as a difference in length has been reported above.
            // Empty entries are left to check_level.
            for (size_t i = 0; i < gm.Levels.size() && i < list->roots.size(); ++i)
                if (gm.Levels[i] && gm.Levels[i]->name != list->roots[i])
                    error(&gm.object(),
                          fmt::format("GamePlayManager.Levels[{}] is '{}', but {} names '{}' for level {}", i,
                                      gm.Levels[i]->name, source, list->roots[i], i));
        }
        if (!menu) return;
        if (static_cast<int>(menu->levelsBtns.size()) > list->count())
            error(&menu->object(),
                  fmt::format("MainMenuScript.levelsBtns has {} buttons, but {} has {} levels: the buttons "
                              "past level {} stay hidden",
                              menu->levelsBtns.size(), source, list->count(), list->last()));
        // The button at index i stands for level i, counted from zero, and both its click argument
        // and its lock are held to that.
        for (size_t i = 0; i < menu->levelsBtns.size(); ++i) {
            const SceneObject* b = menu->levelsBtns[i].get();
            if (!b) continue;
            if (const auto* button = b->get_component<engine::Button>())
                for (const auto& binding : button->on_click.bindings) {
                    // get_if gives null when the argument is not an int, which is reported as "(no
                    // number)" instead of being read as level 0.
                    const int* arg = std::get_if<int>(&binding.arg);
                    if (binding.method == "Level_Selection" && (!arg || *arg != static_cast<int>(i)))
                        error(b, fmt::format("the button for level {} opens level {}", i,
                                             arg ? std::to_string(*arg) : std::string("(no number)")));
                }
            if (const auto* lock = b->get_component<LockedFeedback>();
                lock && lock->level != static_cast<int>(i))
                error(b, fmt::format("the button for level {} has LockedFeedback.level {}", i, lock->level));
        }
    }
    // Where a level's things stand, with that level's root on: its kit spots, enemies, patrol points and
    // start point, each inside no solid collider, within the level's walls (the box of its own colliders)
    // and, for what is walked to, on the nav mesh and reachable from the start.
    struct Bounds {
        // World x and z only: height plays no part in what counts as outside the walls.
        float x0, x1, z0, z1;
    };
    // Takes in only the colliders with this very level, not the shared ones outside every level. A
    // level with none gives no bounds, and the wall test is then skipped.
    std::optional<Bounds> bounds_of(int level) const {
        std::optional<Bounds> b;
        for (const auto& ob : obstacles_) {
            if (ob.level != level) continue;
            const Vec3 c = ob.geometry.position;
            float rx = 0, rz = 0;
            for (int k = 0; k < 3; ++k) {
                // The three comparisons make the unit vector of axis k, and the rotation turns it
                // to where the box's edge points in the world. Each edge then adds its share to
                // the world half widths: half extents (4, 1, 1) turned 90 degrees about y give rx
                // 1 and rz 4.
                const Vec3 axis = ob.geometry.rotation * Vec3{k == 0, k == 1, k == 2};
                rx += std::abs(axis.x) * ob.geometry.half_extents[k];
                rz += std::abs(axis.z) * ob.geometry.half_extents[k];
            }
            // The first collider seeds the box; starting from zeros would pull the world origin
            // into every level's bounds.
            if (!b) b = Bounds{c.x - rx, c.x + rx, c.z - rz, c.z + rz};
            b->x0 = std::min(b->x0, c.x - rx), b->x1 = std::max(b->x1, c.x + rx);
            b->z0 = std::min(b->z0, c.z - rz), b->z1 = std::max(b->z1, c.z + rz);
        }
        return b;
    }

    void check_positions(size_t i, const SceneObject& root) {
        const GamePlayManager& gm = *gm_;
        const int level = static_cast<int>(i);
        const std::optional<Bounds> bounds = bounds_of(level);
        const engine::NavMesh* mesh = mesh_for(level);
        const SceneObject* start = i < gm.Player_Positions.size() ? gm.Player_Positions[i].get() : nullptr;
        std::optional<Vec3> from;
        // The start point is moved onto the mesh because paths are searched from there. If that
        // fails, one warning says so and the reachability tests are skipped, rather than failing
        // for each spot and enemy.
        if (start && mesh) from = mesh->nearest_point(start->transform().position(), {2, 4, 2});
        if (start && mesh && !from)
            warning(start, fmt::format("the start point of level {} at {} is off the nav mesh", i,
                                       fmt_vec(start->transform().position())));

        // `what` names the thing in the message; `walked` when a walking agent or form must reach it.
        auto check = [&](const SceneObject& o, const std::string& what, bool solid, bool walked) {
            // The tests below run in a fixed order and stop at the first finding, so one call
            // gives at most one warning.
            const Vec3 p = o.transform().position();
            // A body standing there fills the space just above the point.
            const Vec3 body = p + Vec3{0, 0.5f, 0};
            if (solid)
                if (const Obstacle* ob = obstacle_at(body, level, &o))
                    return warning(&o, fmt::format("{} at {} is inside the static collider of '{}'", what,
                                                   fmt_vec(p), ob->collider->object().path()));
            // Slack around the walls: for bounds of x 0 to 20, a point from -0.5 to 20.5 still
            // passes.
            constexpr float kMargin = 0.5f;
            if (bounds && (p.x < bounds->x0 - kMargin || p.x > bounds->x1 + kMargin ||
                           p.z < bounds->z0 - kMargin || p.z > bounds->z1 + kMargin))
                return warning(
                    &o,
                    fmt::format("{} at {} is outside the walls of level {} (x {:g} to {:g}, z {:g} to {:g}, "
                                "the box of its colliders)",
                                what, fmt_vec(p), i, bounds->x0, bounds->x1, bounds->z0, bounds->z1));
            if (!walked || !mesh || !from) return;
            const std::optional<Vec3> at = mesh->nearest_point(p, {2, 4, 2});
            if (!at) return warning(&o, fmt::format("{} at {} is off the nav mesh", what, fmt_vec(p)));
            const std::vector<Vec3> path = mesh->find_path(*from, *at);
            // A path may end short of its target, so its last point is compared with it, on the
            // flat. A path ending at x 9 for a target at x 10.5 leaves a gap of 1.5 and is
            // reported.
            if (path.empty() || flat_gap(path.back(), *at) > 1.0f)
                warning(&o, fmt::format("{} at {} cannot be reached on foot from the start point of level {}",
                                        what, fmt_vec(p), i));
        };

        if (i < gm.EV.size() && gm.EV[i].HealthKitToPic > 0) {
            // A level's own holder replaces the shared list entirely: its children are then the
            // only spots tested.
            const bool own = i < gm.Level_Kit_Spots.size() && gm.Level_Kit_Spots[i];
            const SceneObject* holder = own ? gm.Level_Kit_Spots[i].get() : nullptr;
            std::vector<const SceneObject*> spots;
            if (holder)
                for (engine::Transform* c : holder->transform().children()) spots.push_back(&c->object());
            else
                for (const auto& t : gm.HealthKitPos)
                    if (t) spots.push_back(&t->object());
            for (const SceneObject* spot : spots)
                check(*spot, fmt::format("a health-kit spot of level {}", i), true, true);
        }
        // Neither solid nor walked: check_level tests the start point against the colliders, and
        // it is itself where the paths begin.
        if (start) check(*start, fmt::format("the start point of level {}", i), false, false);
        // Goes through the whole level, inactive objects included, and is a std::function so that
        // it can call itself.
        std::function<void(const SceneObject&)> enemies = [&](const SceneObject& o) {
            for (const auto* e : o.get_components<AI_Contoller>()) {
                const auto* agent = o.get_component<engine::NavAgent>();
                const bool walks = agent && agent->enabled();
                // Not tested for solids here, since check_movers does that for enemies.
                // Reachability is asked only of one with an enabled NavAgent; others need no path
                // over the ground.
                check(o, "the enemy", false, walks);
                if (const SceneObject* route = e->WayPoints.get())
                    for (engine::Transform* c : route->transform().children())
                        check(c->object(), "a patrol point of '" + o.path() + "'", walks, walks);
            }
            for (engine::Transform* c : o.transform().children()) enemies(c->object());
        };
        enemies(root);
    }
    static float flat_gap(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

    // Falls back to a fixed scene name when the list cannot be read, so that check_level_list
    // still recognises the gameplay scene and goes on to report the failed read.
    std::string list_scene() const {
        const engine::Result<LevelList> list = LevelList::read();
        return list ? list->scene : std::string("gameplay_new");
    }

    void check_level(size_t i) {
        const GamePlayManager& gm = *gm_;
        const SceneObject* at = &gm.object();
        const int level = static_cast<int>(i);
        SceneObject* root = i < gm.Levels.size() ? gm.Levels[i].get() : nullptr;
        // Only an empty entry is reported here; an index past the end has been reported by
        // per_level. The same split holds for the start points below.
        if (i < gm.Levels.size() && !root) error(at, fmt::format("GamePlayManager.Levels[{}] is empty", i));
        if (i < gm.Player_Positions.size()) {
            const SceneObject* start = gm.Player_Positions[i].get();
            if (!start) {
                error(at, fmt::format(
                              "level {} has no start point: GamePlayManager.Player_Positions[{}] is empty", i,
                              i));
            } else if (const Obstacle* ob = obstacle_at(start->transform().position(), level, nullptr)) {
                warning(start,
                        fmt::format("the start point of level {} is inside the static collider of '{}'", i,
                                    ob->collider->object().path()));
            }
        }
        // Everything from here on looks inside the level, so it needs the root.
        if (!root) return;

        // The record's flag or a Dron_Portal anywhere under the root is enough to make Pipe_Pos[i]
        // necessary.
        bool portal = i < gm.EV.size() && gm.EV[i].Portal;
        std::map<AI_Contoller::AssigningEnemy, int> placed;
        int total = 0;
        std::function<void(SceneObject&)> count = [&](SceneObject& o) {
            for (auto* e : o.get_components<AI_Contoller>()) {
                placed[e->AssignEnemy]++;
                total++;
            }
            portal = portal || o.get_component<Dron_Portal>();
            for (engine::Transform* c : o.transform().children()) count(c->object());
        };
        count(*root);
        check_positions(i, *root);
        if (portal && (i >= gm.Pipe_Pos.size() || !gm.Pipe_Pos[i]))
            error(at,
                  fmt::format(
                      "level {} has a portal, but GamePlayManager.Pipe_Pos[{}] (where it sends the flying "
                      "form) is {}",
                      i, i, i >= gm.Pipe_Pos.size() ? "missing" : "empty"));
        if (i >= gm.EV.size()) return;

        const EnemiValues& q = gm.EV[i];
        using K = AI_Contoller::AssigningEnemy;
        // The message takes the kind's name by skipping the first six characters, so "total_heli"
        // reads "heli". An added row must start with "total_" as well, or its name is cut in the
        // wrong place.
        const std::pair<K, std::pair<const char*, int32_t>> kinds[] = {
            {K::machine_rebort, {"total_machine_rebort", q.total_machine_rebort}},
            {K::normal_rebort, {"total_normal_rebort", q.total_normal_rebort}},
            {K::boss_rebort, {"total_boss_rebort", q.total_boss_rebort}},
            {K::zindel, {"total_zindel", q.total_zindel}},
            {K::heli, {"total_heli", q.total_heli}}};
        for (const auto& [kind, record] : kinds) {
            // A kind with nothing placed counts as 0, so a record that asks for one is still
            // reported.
            const int n = placed.count(kind) ? placed[kind] : 0;
            if (n != record.second)
                error(root, fmt::format("level {}: EV[{}].{} is {}, but {} {} enem{} placed in the level", i,
                                        i, record.first, record.second, n, record.first + 6,
                                        n == 1 ? "y is" : "ies are"));
        }
        // The total covers every AI_Contoller under the root, of whatever kind. With 5 placed, a
        // record of 3 completes with 2 alive, while a record of 6 can never be met.
        if (q.Total_Level_Enemy != total) {
            const std::string outcome =
                q.Total_Level_Enemy < total
                    ? fmt::format("the level completes with {} of them alive", total - q.Total_Level_Enemy)
                    : std::string("the level can never be completed");
            error(root, fmt::format("level {}: EV[{}].Total_Level_Enemy is {}, but {} enem{} placed: {}", i,
                                    i, q.Total_Level_Enemy, total, total == 1 ? "y is" : "ies are", outcome));
        }
    }

    std::string file_;
    const std::vector<SceneObject*>& roots_;
    CheckReport& report_;
    const std::set<const engine::Component*>& failed_;
    // Null until find_gameplay has run, and afterwards too in a scene without a GamePlayManager,
    // such as one with only a menu; each use must allow for that.
    const GamePlayManager* gm_ = nullptr;
    // switched_ holds what present() treats as on even though the file has it off; forms_ holds
    // the player forms' objects.
    std::set<const SceneObject*> switched_, forms_;
    std::map<const SceneObject*, int> level_roots_;
    std::vector<Obstacle> obstacles_;
    // Keyed by level, with -1 for the ground outside every level.
    std::map<int, std::unique_ptr<engine::NavMesh>> meshes_;
};

// A slash or a .json ending makes the target a path: "menu.json" is opened as given, while "menu"
// is looked up in the assets folder.
bool names_a_file(const std::string& target) {
    return target.find('/') != std::string::npos || target.ends_with(".json");
}

}  // namespace

// Each step needs the one before it, so a target that cannot be found, read or parsed returns at
// once with its error; the checks run only on a tree that was built.
CheckReport check_report(const CheckOptions& options) {
    CheckReport report;
    engine::EngineConfig config;
    config.headless = true;
    if (!options.assets.empty()) config.assets_dir = options.assets;
    engine::Engine engine(config);

    std::filesystem::path file;
    const char* kind = options.prefab ? "prefab" : "scene";
    // A path is taken as it stands, with no test that it exists or is listed in the build; a
    // missing file shows up when it is read.
    if (names_a_file(options.target)) {
        file = options.target;
    } else if (options.prefab) {
        file = engine::assets_dir() / "prefabs" / (options.target + ".json");
        // The overload with an error code returns false on a file system failure, where the other
        // would throw out of this function.
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) {
            report.errors.push_back("unknown prefab '" + options.target + "'" +
                                    engine::did_you_mean(options.target, engine.prefab_names()));
            return report;
        }
    } else {
        file = engine::assets_dir() / "scenes" / (options.target + ".json");
        // Being unlisted is only a warning as long as the file is there, so a scene can be checked
        // before it is added to the build list. With no file either, the name is unknown and the
        // check ends.
        if (engine.build_index_of(options.target) < 0) {
            std::error_code ec;
            if (!std::filesystem::exists(file, ec)) {
                report.errors.push_back(engine.unknown_scene_message(options.target));
                return report;
            }
            report.warnings.push_back(
                file.string() + ": the scene is not listed in scenes/build.json, so the game cannot open it");
        }
    }
    const auto text =
        engine::read_file(file, options.prefab ? engine::file_limit::prefab : engine::file_limit::scene);
    if (!text) {
        report.errors.push_back(file.string() + ": cannot read the " + kind + " file: it " + text.message());
        return report;
    }
    // The one bounded parse step: a document nested thousands deep would overflow the builder's stack.
    const engine::Result<engine::json> parsed = engine::parse_json_file(*text, file.string());
    if (!parsed) {
        report.errors.push_back(parsed.message());
        return report;
    }
    const engine::json& doc = *parsed;
    // Each message that names a part of this file says where in it that part is.
    const JsonPositions positions(*text, doc, options.prefab);
    // Appends the position to each message that starts with this file and an object, and leaves
    // the others alone. It must run once, on the finished report, since a second pass would append
    // again.
    auto placed = [&](CheckReport& r) -> CheckReport& {
        const std::string mine = file.string() + ": object '";
        for (auto* list : {&r.errors, &r.warnings})
            for (std::string& m : *list)
                if (m.rfind(mine, 0) == 0)
                    if (const std::string at = positions.locate(m.substr(file.string().size())); !at.empty())
                        m += " (" + at + ")";
        return r;
    };
    engine::SceneBuilder builder(engine, file.string());
    // The builder writes into the same error list that the checker adds to later, so what it finds
    // comes first in the report.
    builder.collect_errors(&report.errors);
    // Declared outside the try block because the checker keeps a reference to its roots and to
    // pointers into it.
    engine::StagedTree tree;
    try {
        tree = options.prefab ? builder.build_prefab(doc) : builder.build_scene(doc);
    } catch (const engine::LoadError& e) {
        // This error ends the build, so there is no complete tree to check; what was collected
        // before it is still returned, with positions.
        report.errors.push_back(e.what());
        return placed(report);
    }
    SceneChecker checker(file.string(), tree.roots, report, builder.failed_components());
    if (options.prefab)
        checker.run_prefab();
    else
        checker.run_scene();
    // The lambda returns a reference to the local report, and the function returns by value, so
    // the caller gets its own copy.
    return placed(report);
}

// Returns 1 when there are errors, or warnings under the strict option, and 0 otherwise, so a
// script can rely on the exit code. Errors are printed before warnings, and the summary line comes
// last even when there are none.
int check_file(const CheckOptions& options, std::ostream& out, std::ostream&) {
    const CheckReport r = check_report(options);
    for (const auto& e : r.errors) out << "error: " << e << "\n";
    for (const auto& w : r.warnings) out << "warning: " << w << "\n";
    out << options.target << ": " << r.errors.size() << (r.errors.size() == 1 ? " error, " : " errors, ")
        << r.warnings.size() << (r.warnings.size() == 1 ? " warning" : " warnings") << "\n";
    if (!r.errors.empty()) return 1;
    if (options.strict && !r.warnings.empty()) return 1;
    return 0;
}

}  // namespace robot_game
