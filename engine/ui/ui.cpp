/*
 * Carries out what the UI components declare: it runs the method calls bound in data, works out
 * where rects lie on the screen and registers the component fields that data can set. A click or
 * press reaches a component's handler, which invokes its UIEvent; each Binding then looks up its
 * target and method by name at that moment. Layout runs the other way, from a rect up through its
 * parents to the canvas, with sizes scaled by Canvas::scale and positions kept in pixels from the
 * bottom left. Bindings are checked partly on load and partly when invoked, because their targets
 * need not exist while data is read.
 */
#include "engine/ui/ui.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// True when `c` is of the registered type `want` or of a registered type derived from it.
bool is_of_type(const Component& c, const TypeInfo& want) {
    // The walk starts at the component's own type and goes up through the bases; a component
    // without type info matches nothing.
    for (const TypeInfo* t = c.type_info(); t; t = t->base())
        if (t == &want) return true;
    return false;
}

bool is_set_active(const std::string& method) {
    return method == "SetActive" || method == "set_active";
}

}  // namespace

// ---- bindings ----

void Binding::invoke() const {
    SceneObject* t = target.get();
    if (!t) {
        log_error("UI binding to '" + method + "' has no target (never set, or destroyed)");
        return;
    }
    // A named component settles the search: the first one of that type or a derived type gets the
    // call, and neither the other components nor the SetActive fallback are tried after it.
    if (!component.empty()) {
        const TypeInfo* type = TypeRegistry::instance().find(component);
        if (!type) {
            log_error("UI binding on '" + t->path() + "': no component type '" + component + "' for '" +
                      method + "'");
            return;
        }
        for (const auto& c : t->components())
            if (is_of_type(*c, *type)) {
                call_method(*c, method, arg);
                return;
            }
        log_error("UI binding: '" + t->path() + "' has no " + component + " to call '" + method + "' on");
        return;
    }
    // Component order decides when several types register the method. A component that registers
    // its own "SetActive" also wins over switching the object.
    for (const auto& c : t->components()) {
        const TypeInfo* type = c->type_info();
        if (type && type->find_method(method)) {
            call_method(*c, method, arg);
            return;
        }
    }
    if (is_set_active(method)) {
        bool on = false;
        // An argument that does not convert to a boolean leaves the object's state as it was.
        if (method_arg_to(arg, on)) {
            t->set_active(on);
            return;
        }
        log_error("UI binding: SetActive on '" + t->path() + "' takes true or false");
        return;
    }
    log_error("UI binding: no component of '" + t->path() + "' has a method '" + method + "'");
}

void UIEvent::invoke() const {
    // Copies: a call may add or drop bindings and listeners of this very event.
    const std::vector<Binding> calls = bindings;
    for (const Binding& b : calls) b.invoke();
    // Copied only after the bindings have run, so a listener that a binding adds is called in this
    // same invoke, while one added by another listener waits for the next.
    const std::vector<std::function<void()>> fns = listeners;
    for (const auto& fn : fns)
        if (fn) fn();
}

void FieldCodec<UIEvent>::read(const json& v, UIEvent& out, ReadContext& ctx) {
    // Null empties the bindings only; listeners added by code stay.
    if (v.is_null()) {
        out.bindings.clear();
        return;
    }
    if (!v.is_array()) ctx.fail("expected a list of bindings, got " + json_type_name(v));
    FieldCodec<std::vector<Binding>>::read(v, out.bindings, ctx);
    // What can be checked before the targets exist is checked here, so a typo fails the load.
    for (size_t i = 0; i < out.bindings.size(); ++i) {
        const Binding& b = out.bindings[i];
        // The index sits on the field path while its entry is checked, "[2]" for the third, and
        // must come off again before the next one.
        ctx.fields.push_back("[" + std::to_string(i) + "]");
        // Looks at the raw JSON, since only the presence of a target can be judged here. A
        // misspelt method also passes and shows up as a logged error in Binding::invoke.
        if (!v[i].contains("target") || v[i]["target"].is_null()) ctx.fail("a binding needs a target");
        if (b.method.empty()) ctx.fail("a binding needs a method");
        if (!b.component.empty() && !TypeRegistry::instance().find(b.component))
            ctx.fail("no component type '" + b.component + "'");
        ctx.fields.pop_back();
    }
}

json FieldCodec<UIEvent>::write(const UIEvent& e) {
    return FieldCodec<std::vector<Binding>>::write(e.bindings);
}

void FieldCodec<UIEvent>::copy(UIEvent& d, const UIEvent& s, CopyContext& ctx) {
    FieldCodec<std::vector<Binding>>::copy(d.bindings, s.bindings, ctx);
}

// ---- components ----

void Canvas::awake() {
    engine().module<UiSystem>();
}

// Rects that do not meet give a zero width or height, never a negative one: {0, 0, 10, 10} with
// {20, 0, 5, 5} gives {20, 0, 0, 5}.
ScreenRect ScreenRect::intersect(const ScreenRect& o) const {
    const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Negative insets count as none, and insets wider than the screen end as an empty rect through
// intersect. A 2400x1080 screen with 100 on the left and 60 at the bottom gives {100, 60, 2300,
// 1020}.
ScreenRect UiScreen::safe_rect() const {
    const float l = std::max(0.0f, safe.left), r = std::max(0.0f, safe.right);
    const float b = std::max(0.0f, safe.bottom), t = std::max(0.0f, safe.top);
    return whole().intersect({l, b, size.x - l - r, size.y - b - t});
}

float Canvas::scale(const UiScreen& screen) const {
    // Without a positive reference size there is nothing to divide by, so units count as pixels.
    if (reference_size.x <= 0 || reference_size.y <= 0) return 1;
    const ScreenRect safe = screen.safe_rect();
    // The tighter axis wins: a 2300x1020 safe area over 1920x1080 gives min(1.198, 0.944) = 0.944.
    // The floor keeps the scale above zero when the safe area is empty.
    return std::max(std::min(safe.w / reference_size.x, safe.h / reference_size.y), 1e-3f);
}

ScreenRect UIRect::screen_rect(const UiScreen& screen) const {
    const SceneObject& self = object();
    if (self.get_component<Canvas>()) return screen.whole();
    const Canvas* canvas = self.get_component_in_parent<Canvas>();
    const float scale = canvas ? canvas->scale(screen) : 1;
    const UIRect* parent = nullptr;
    // Ancestors without a UIRect are skipped. The walk stops at the canvas object before looking
    // at its UIRect, so rects directly below it use the safe area and not the whole screen.
    for (const SceneObject* p = self.parent(); p && !parent; p = p->parent()) {
        if (p->get_component<Canvas>()) break;
        parent = p->get_component<UIRect>();
    }
    // Uses the parent's full rect, not its layout area, so that nested backdrops still reach the
    // screen's edges.
    if (fill) return parent ? parent->screen_rect(screen) : screen.whole();
    const ScreenRect area = parent ? parent->layout_area(screen) : screen.safe_rect();
    const float w = size.x * scale, h = size.y * scale;
    // With a 960x540 area and scale 0.5, anchor (1, 0), offset (-40, 40), size 200x100 and pivot
    // (1, 0) put the point at (940, 20) and the rect at {840, 20, 100, 50}.
    const float ax = area.x + anchor.x * area.w + offset.x * scale;
    const float ay = area.y + anchor.y * area.h + offset.y * scale;
    return {ax - pivot.x * w, ay - pivot.y * h, w, h};
}

ScreenRect UIRect::layout_area(const UiScreen& screen) const {
    const ScreenRect r = screen_rect(screen);
    return fill ? r.intersect(screen.safe_rect()) : r;
}

ScreenRect UIRect::screen_rect() const {
    return screen_rect(engine().module<UiSystem>().screen());
}

// Bindings that call "click" pass through here too, so they respect the interactable flag just as
// the pointer does.
void Button::on_pointer_click() {
    if (!interactable || !is_live()) return;
    on_click.invoke();
}

void PointerEvents::on_pointer_down() {
    if (is_live()) on_down.invoke();
}

// Checked anew on release: an element that stopped being live after the press does not run on_up.
void PointerEvents::on_pointer_up() {
    if (is_live()) on_up.invoke();
}

// ---- registration ----

ENGINE_ENUM(CanvasMode, "CanvasMode",
            {{"screen_overlay", CanvasMode::screen_overlay}, {"camera", CanvasMode::camera}});

ENGINE_ENUM(TextAlign, "TextAlign",
            {{"upper_left", TextAlign::upper_left},
             {"upper_center", TextAlign::upper_center},
             {"upper_right", TextAlign::upper_right},
             {"middle_left", TextAlign::middle_left},
             {"middle_center", TextAlign::middle_center},
             {"middle_right", TextAlign::middle_right},
             {"lower_left", TextAlign::lower_left},
             {"lower_center", TextAlign::lower_center},
             {"lower_right", TextAlign::lower_right}});

ENGINE_RECORD(Binding, "Binding") {
    // FieldCodec<UIEvent>::read looks this key up by its literal name, so the two must change
    // together.
    t.field("target", &Binding::target).doc("object whose component's method is called");
    t.field("component", &Binding::component)
        .doc("component type on the target to call; empty: the first that has the method");
    t.field("method", &Binding::method).doc("name of the method called");
    t.field("arg", &Binding::arg).doc("argument passed to the method, if it takes one");
}

ENGINE_COMPONENT(Canvas, "Canvas") {
    t.field("render_mode", &Canvas::render_mode)
        .doc("screen_overlay draws over the screen; camera draws through `camera`");
    t.field("camera", &Canvas::camera).doc("camera a camera-mode canvas is drawn by");
    t.field("reference_size", &Canvas::reference_size)
        .doc("size, reference units, that the rects below are laid out for; fitted into the safe area");
    t.field("sort_order", &Canvas::sort_order)
        .doc("among canvases of one kind, a higher one draws on top and takes the pointer first");
}

// On an object carrying the Canvas, or with fill set, screen_rect returns before it reads anchor,
// offset, size or pivot.
ENGINE_COMPONENT(UIRect, "UIRect") {
    t.field("anchor", &UIRect::anchor)
        .doc("point of the parent rect it hangs from, 0..1 each way (0,0 bottom left)");
    t.field("offset", &UIRect::offset).doc("offset from the anchor, reference units");
    t.field("size", &UIRect::size).doc("width and height, reference units");
    t.field("pivot", &UIRect::pivot).doc("point of the rect placed at anchor + offset, 0..1 each way");
    t.field("fill", &UIRect::fill)
        .doc("covers the parent rect (at the canvas the whole screen); children lay out in its safe part");
}

ENGINE_COMPONENT(Text, "Text") {
    t.field("text", &Text::text).doc("the text shown");
    t.field("color", &Text::color).doc("colour of the text");
    t.field("font_size", &Text::font_size).doc("height of the letters, reference units");
    t.field("alignment", &Text::alignment).doc("where the text sits in its rect");
}

ENGINE_COMPONENT(Image, "Image") {
    t.field("sprite", &Image::sprite).doc("sprite asset drawn; empty draws a plain rect in `color`");
    t.field("color", &Image::color).doc("tint multiplied into the sprite");
    t.field("filled", &Image::filled).doc("drawn only up to fill_amount");
    t.field("fill_amount", &Image::fill_amount).doc("part drawn from the left when filled, 0..1");
    t.field("raycast_target", &Image::raycast_target)
        .doc("takes pointer presses, so nothing behind it gets them");
}

ENGINE_COMPONENT(RawImage, "RawImage") {
    t.field("texture", &RawImage::texture).doc("image asset drawn across the rect");
    t.field("color", &RawImage::color).doc("tint multiplied into the image");
}

ENGINE_COMPONENT(Button, "Button") {
    t.field("interactable", &Button::interactable).doc("usable; an unusable button ignores clicks");
    t.field("on_click", &Button::on_click).doc("calls made, in order, when it is clicked");
    // Binding::invoke finds methods by their registered names, so this line is what lets data
    // press a button.
    t.method("click", &Button::click);
}

ENGINE_COMPONENT(PointerEvents, "PointerEvents") {
    t.field("on_down", &PointerEvents::on_down).doc("calls made when the pointer presses on it");
    t.field("on_up", &PointerEvents::on_up).doc("calls made when the pointer is released after pressing it");
}

}  // namespace engine
