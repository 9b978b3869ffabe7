#pragma once
// Routes the pointer to the UI. In every input phase it takes the pointer's down and up edges from
// the input module and hit-tests the UI elements of the live canvases: an element is an object with
// a live UIRect and a live pointer handler (Button, PointerEvents, or any other PointerHandler) or a
// live Image that is a raycast target. Only the topmost element under the pointer is hit:
// screen-overlay canvases above camera canvases, then by sort order, and within a canvas the later
// element in hierarchy order. An element without a handler (an icon on a button) passes the events
// to its nearest ancestor that has one; an Image without one swallows them, as a panel behind
// buttons should.
//
// Down goes to the element hit; up goes to the element that got the down; click follows up when the
// pointer is released over that same element. A finger that slides off a button lets go of it (up, no
// click); a drag element (keeps_pointer_off_element) keeps it. Fingers on no element move the robot
// (InputState's touch roles).
#include <functional>

#include "engine/core/math.h"
#include "engine/core/module.h"
#include "engine/core/object.h"

namespace engine {

class Engine;
class SceneObject;

class UiSystem : public EngineModule {
  public:
    explicit UiSystem(Engine& engine);

    // The screen in pixels; the window sets it to its drawable size.
    Vec2 screen_size{1920, 1080};

    // Set by an overlay drawn above the UI (a shown ad): true for a point (pixels, origin
    // bottom-left) it covers. A press there reaches no element, and a release there clicks none.
    std::function<bool(const Vec2&)> pointer_claimed;

    void input() override;

    // The topmost element under `p` (pixels, origin bottom-left), or null.
    SceneObject* hit(const Vec2& p) const;
    // The object whose handlers get the events for a hit at `p`, or null.
    SceneObject* receiver(const Vec2& p) const;

  private:
    Engine& engine_;
    Ref<SceneObject> pressed_;
};

}  // namespace engine
