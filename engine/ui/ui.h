#pragma once
// The retained UI: canvases, rects, texts, images, buttons and pointer bindings. Pointer input
// reaches the topmost element under it; a binding in data names a target object, an optional
// component type, a method registered on it and an optional argument.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/events.h"
#include "engine/core/registry.h"
#include "engine/core/scene_object.h"

namespace engine {

class Camera;

// One method call bound in data: {"target": path, "component": "Type", "method": "name", "arg": 3}.
// Without a component the first component of the target whose type registers the method is called.
// When none has it, "SetActive" with a boolean switches the target object itself, so a button can
// show or hide a panel without a component written for it. A call that reaches nothing is logged as
// an error naming the target and the method.
struct Binding {
    Ref<SceneObject> target;
    std::string component;  // "" : the first component of the target that has the method
    std::string method;
    MethodArg arg;
    void invoke() const;
};

// Bindings from data plus listeners added by code.
struct UIEvent {
    std::vector<Binding> bindings;
    std::vector<std::function<void()>> listeners;
    void add_listener(std::function<void()> fn) { listeners.push_back(std::move(fn)); }
    void remove_all_listeners() { listeners.clear(); }
    size_t listener_count() const { return listeners.size(); }
    void invoke() const;
};

// In data a UIEvent is the plain list of its bindings:
//   "on_click": [{"target": "Canvas/Panel", "method": "SetActive", "arg": false}]
// Listeners added by code are neither written nor copied with the component.
template <>
struct FieldCodec<UIEvent> {
    static const char* kind() { return "bindings"; }
    static void read(const json& v, UIEvent& out, ReadContext& ctx);
    static json write(const UIEvent& e);
    static void copy(UIEvent& d, const UIEvent& s, CopyContext& ctx);
};

class Sprite : public Asset {
  public:
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // 4 bytes a pixel, the file's top row first
    // The most pixels a sprite may have (4096 x 4096).
    static constexpr uint64_t kMaxPixels = uint64_t{4096} * 4096;
    // A PNG file; any other format, an empty image and one past kMaxPixels are refused with a reason.
    static Result<std::shared_ptr<Sprite>> load(const std::string& full_path);
    // The same for a file's bytes; `name` names it in the error.
    static Result<std::shared_ptr<Sprite>> decode(std::string_view bytes, const std::string& name);
};

enum class CanvasMode { screen_overlay, camera };

// A rectangle in screen pixels, origin bottom-left.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(const Vec2& p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    ScreenRect intersect(const ScreenRect& o) const;
};

// Pixels kept clear along each edge of the screen.
struct ScreenInsets {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// The screen the UI lays out on: its size in pixels, how many of them make one CSS pixel (the
// display's density) and the insets, in pixels, of its safe area (notches, rounded corners). Controls stay
// inside the safe area; full-screen rects cover the whole screen.
struct UiScreen {
    Vec2 size{1920, 1080};
    float pixel_ratio = 1;
    ScreenInsets safe;
    UiScreen() = default;
    UiScreen(const Vec2& pixels) : size(pixels) {}  // NOLINT: a screen without insets
    UiScreen(float width, float height) : size(width, height) {}
    ScreenRect whole() const { return {0, 0, size.x, size.y}; }
    ScreenRect safe_rect() const;
};

class Canvas : public Behaviour {
  public:
    CanvasMode render_mode = CanvasMode::screen_overlay;
    Ref<Camera> camera;               // for CanvasMode::camera
    Vec2 reference_size{1920, 1080};  // reference units of the rects below it
    int sort_order = 0;
    // Pixels per reference unit: the reference size fitted into the safe area, so a layout made for
    // the reference size always fits there whatever the screen's shape.
    float scale(const UiScreen& screen) const;
    // Pointer input reaches screen-overlay canvases above camera canvases; among overlays a higher
    // sort_order is on top, among camera canvases the deeper camera, then the higher sort_order.
    void awake() override;  // starts the UI module, which routes the pointer
};

// Placement inside the parent's layout area: anchor 0..1 of it, offset and size in reference units,
// pivot 0..1 of itself. The layout area is the nearest ancestor UIRect's rect, or the screen's safe
// area at the canvas; an object carrying the Canvas fills the screen. A `fill` rect covers its
// parent's rect (at the canvas: the whole screen, edge to edge) and lays its own children out in the
// part of itself inside the safe area: a panel's backdrop dims everything while its buttons keep
// clear of notches. Reference units scale to pixels by Canvas::scale, the same on both axes.
class UIRect : public Behaviour {
  public:
    Vec2 anchor{0.5f, 0.5f};
    Vec2 offset{0, 0};
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    bool fill = false;
    using ScreenRect = engine::ScreenRect;
    // The rect in screen pixels (origin bottom-left) on this screen.
    ScreenRect screen_rect(const UiScreen& screen) const;
    // The same on the screen the engine's UI lays out on now.
    ScreenRect screen_rect() const;
    // Where this rect's children lay out.
    ScreenRect layout_area(const UiScreen& screen) const;
};

// Sizes in the units of a 1920x1080 reference frame. The frame fits into the safe area, so on the
// smallest landscape phone (360 CSS pixels high) a unit is a third of a CSS pixel: a tap target of
// kSmallestTap is 50 CSS pixels there, kTapGap is 10 between two targets, and text of kSmallestFont
// is 12.7 CSS pixels high.
inline constexpr int kSmallestTap = 150;
inline constexpr int kTapGap = 30;
inline constexpr int kSmallestFont = 38;

enum class TextAlign {
    upper_left,
    upper_center,
    upper_right,
    middle_left,
    middle_center,
    middle_right,
    lower_left,
    lower_center,
    lower_right
};

// Text keeps rich-text colour tags (<color=#RRGGBB>...</color>) as written; drawing reads them.
class Text : public Behaviour {
  public:
    std::string text;
    Color color = Color::white();
    int font_size = 24;
    TextAlign alignment = TextAlign::middle_center;
};

class Image : public Behaviour {
  public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool filled = false;       // drawn only up to fill_amount
    float fill_amount = 1.0f;  // 0..1
    bool raycast_target = true;
};

class RawImage : public Behaviour {
  public:
    std::shared_ptr<Sprite> texture;
    Color color = Color::white();
};

class Button : public Behaviour, public PointerHandler {
  public:
    bool interactable = true;  // the usable flag: an unusable button ignores clicks
    UIEvent on_click;
    void on_pointer_click() override;
    void click() { on_pointer_click(); }
};

// Pointer-down and pointer-up bindings on any UI element. The up goes to the element that got the
// down, wherever the pointer is released.
class PointerEvents : public Behaviour, public PointerHandler {
  public:
    UIEvent on_down;
    UIEvent on_up;
    void on_pointer_down() override;
    void on_pointer_up() override;
};

}  // namespace engine
