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
//
// The mouse and every finger on the UI are pointers of their own, so FIRE can be held with one thumb
// while the other taps MISSILE. An element counts the pointers holding it: down comes with the first,
// up (and the click, when the last lets go over it) with the last; a second finger on a held button
// starts nothing new.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/module.h"
#include "engine/core/object.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui.h"

namespace engine {

class Engine;
class SceneObject;

class UiSystem : public EngineModule {
  public:
    explicit UiSystem(Engine& engine);

    // The screen in pixels; the window sets it to its drawable size.
    Vec2 screen_size{1920, 1080};
    // Pixels per CSS pixel (the window sets it: drawable size over window size).
    float pixel_ratio = 1;
    // The safe area's insets in CSS pixels: the page's env(safe-area-inset-*), or a test's.
    ScreenInsets safe_area;
    // Elements drawn over the UI by others (shown ads), for the dump: a name, the rect in pixels and
    // whether a tap there does something. Chained like pointer_claimed.
    struct Overlay {
        std::string name;
        ScreenRect rect;
        bool tap = false;
    };
    std::function<void(std::vector<Overlay>&)> overlays;
    // A phone held upright: the turn screen covers everything and the game waits (the engine is
    // held: no time passes, nothing runs, taps reach nothing) until it is turned to landscape. Only a
    // phone's page sets it; a desktop window is never upright.
    static constexpr const char* kTurnText = "Turn your phone sideways to play";
    void set_upright(bool upright);
    bool upright() const { return upright_; }
    // The screen the UI lays out on now: its size, density and safe area.
    UiScreen screen() const;
    // Every visible UI element, in paint order (the last on top), with its rect in CSS pixels from the
    // top-left corner: "tap" for one that takes taps, "blocks" for one that swallows them, "fill" for
    // one that covers its parent (a backdrop), its text and font size; then the touch buttons
    // ("touch:NAME") and the overlays. The "ui" section of a dump.
    json dump() const;

    // Set by an overlay drawn above the UI (a shown ad): true for a point (pixels, origin
    // bottom-left) it covers. A press there reaches no element, and a release there clicks none.
    std::function<bool(const Vec2&)> pointer_claimed;

    void input() override;

    // The topmost element under `p` (pixels, origin bottom-left), or null.
    SceneObject* hit(const Vec2& p) const;
    // The object whose handlers get the events for a hit at `p`, or null.
    SceneObject* receiver(const Vec2& p) const;
    // How many pointers hold `element` now.
    int holders(const SceneObject& element) const;
    // Where the pointer dragging `element` is, for a drag element that follows its own finger: the
    // latest of those holding it; when none does (other code pressed it), the single pointer. False
    // when that pointer is not down.
    bool drag_position(const SceneObject& element, Vec2& at) const;

  private:
    // The live top-level canvases, the one drawn last (on top) last.
    std::vector<SceneObject*> canvases_in_paint_order() const;

    struct Press {
        Ref<SceneObject> on;
        bool clicks = true;  // false once the turn screen came between the press and the release
        uint64_t order = 0;
    };
    void press(const InputState::Pointer& p, bool claimed);
    // The pointer lets go of what it pressed: up when no other pointer holds it, then a click when
    // `click` and it is over the element.
    void release(int pointer, const Vec2& at, bool click);

    Engine& engine_;
    std::map<int, Press> pressed_;  // by pointer
    uint64_t presses_ = 0;
    bool upright_ = false;
};

}  // namespace engine
