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
    static std::shared_ptr<Sprite> load(const std::string& full_path, std::string& error);
    // The same for a file's bytes; `name` names it in the error.
    static std::shared_ptr<Sprite> decode(std::string_view bytes, const std::string& name,
                                          std::string& error);
};

enum class CanvasMode { screen_overlay, camera };

class Canvas : public Behaviour {
  public:
    CanvasMode render_mode = CanvasMode::screen_overlay;
    Ref<Camera> camera;               // for CanvasMode::camera
    Vec2 reference_size{1920, 1080};  // reference units of the rects below it
    int sort_order = 0;
    // Pointer input reaches screen-overlay canvases above camera canvases; among overlays a higher
    // sort_order is on top, among camera canvases the deeper camera, then the higher sort_order.
    void awake() override;  // starts the UI module, which routes the pointer
};

// Placement inside the parent rect (or the canvas): anchor 0..1 of the parent, offset and size
// in reference units, pivot 0..1 of itself. The parent rect is the nearest ancestor's UIRect, or
// the whole screen at the canvas; an object carrying the Canvas fills the screen. Reference units
// scale to pixels by screen height over the canvas's reference height, the same on both axes.
class UIRect : public Behaviour {
  public:
    Vec2 anchor{0.5f, 0.5f};
    Vec2 offset{0, 0};
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    // The rect in screen pixels (origin bottom-left) for a screen of this size.
    struct ScreenRect {
        float x, y, w, h;
        bool contains(const Vec2& p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    };
    ScreenRect screen_rect(const Vec2& screen) const;
};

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
