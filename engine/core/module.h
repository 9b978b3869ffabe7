#pragma once
// Engine modules (physics, navigation, audio, input, UI, drawing...) hook into the frame. A module
// is created on first use through Engine::module<M>() and lives as long as the engine.
#include <memory>
#include <vector>

namespace engine {

class Engine;
class SceneObject;
struct SceneInfo;

class EngineModule {
  public:
    virtual ~EngineModule() = default;
    // After the fixed_update() calls of one fixed step.
    virtual void fixed_step(float /*dt*/) {}
    // The input phase, before pending start() calls.
    virtual void input() {}
    // After update() and due routines, before late_update().
    virtual void after_update() {}
    // After late_update(): animation, audio, cameras.
    virtual void after_late_update() {}
    // Drawing, windowed only (the immediate-mode pass runs inside).
    virtual void draw() {}
    // At the end of the frame, before the objects marked for removal go.
    virtual void end_of_frame() {}
    // After a scene has loaded (after awake/on_enable, before the listeners).
    virtual void scene_loaded(const SceneInfo&) {}
    // An object is about to be destroyed.
    virtual void object_destroyed(SceneObject&) {}
    // A scene loaded in steps (Engine::set_staged_loads) is built but not yet in place: the module may
    // get ready for its objects, one slice of work a call and one call a frame, before they come on.
    // True once it has nothing more to do.
    virtual bool prepare_staged(const std::vector<std::unique_ptr<SceneObject>>& /*objects*/) { return true; }
};

}  // namespace engine
