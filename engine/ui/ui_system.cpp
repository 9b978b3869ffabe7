/*
 * Turns the frame's pointer list into down, up and click calls on UI handlers, and describes the
 * same elements as JSON for a dump. Input resolves a press to a receiver by hit-testing and
 * records it by pointer id in pressed_; later slides and releases go through that record, so an
 * element gets its up even when the finger ends elsewhere. Hit-testing and the dump share one
 * canvas order, read from opposite ends. Handlers may change the scene while they run, so pressed_
 * is updated before they are called.
 */
#include "engine/ui/ui_system.h"

#include "engine/core/guarded.h"

#include <functional>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

// A touch stick's full deflection, as a share of the screen's height.
constexpr float kStickRadius = 0.14f;

// The cast goes across from Component to the handler interface, so a component of whatever class
// counts as long as it implements PointerHandler.
bool is_handler(const Component& c) {
    return c.is_live() && dynamic_cast<const PointerHandler*>(&c) != nullptr;
}

// Without a live UIRect the object has no area to hit, yet its children are still searched by
// topmost_in.
bool is_target(const SceneObject& o) {
    const UIRect* r = o.get_component<UIRect>();
    if (!r || !r->is_live()) return false;
    for (const auto& c : o.components()) {
        if (is_handler(*c)) return true;
        if (const auto* img = dynamic_cast<const Image*>(c.get());
            img && img->is_live() && img->raycast_target)
            return true;
    }
    return false;
}

// The last target in hierarchy order under `p`: later elements are drawn over earlier ones.
void topmost_in(SceneObject& o, const Vec2& p, const UiScreen& screen, SceneObject*& found) {
    // An inactive object takes its whole subtree out of the search.
    if (!o.active_in_hierarchy()) return;
    // is_target comes first because it proves the UIRect exists before it is dereferenced. The
    // parent is tested before its children, so a child that also contains the point replaces it.
    // Children are searched even when the parent misses, so one that sticks out of its parent can
    // still be hit.
    if (is_target(o) && o.get_component<UIRect>()->screen_rect(screen).contains(p)) found = &o;
    for (Transform* c : o.transform().children()) topmost_in(c->object(), p, screen, found);
}

// One live handler that asks for it is enough to keep the pointer for the whole object.
bool keeps_pointer(const SceneObject& o) {
    for (const auto& c : o.components())
        if (is_handler(*c) && dynamic_cast<const PointerHandler*>(c.get())->keeps_pointer_off_element())
            return true;
    return false;
}

void deliver(SceneObject& o, void (PointerHandler::*event)(), const char* what) {
    // The handlers are collected before the first one runs, because a handler may add or remove
    // components or destroy the object. After this step the object itself is not touched again.
    std::vector<Ref<Component>> handlers;
    for (const auto& c : o.components())
        if (is_handler(*c)) handlers.emplace_back(c.get());
    for (const Ref<Component>& r : handlers) {
        Component* c = r.get();
        if (!c || !c->is_live()) continue;  // an earlier handler switched it off
        guarded(*c, what, [&] { std::invoke(event, dynamic_cast<PointerHandler*>(c)); });
    }
}

}  // namespace

// Created first, the input module's phase runs before this one and its edges are this frame's.
// A finger that lands on no element moves the robot: the left half is its stick, the right half turns
// it. The input module is made first and goes last, so the hook never outlives this module in use.
UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    // The callback captures nothing and looks the module up in the engine it is given, so an
    // engine without a UiSystem yields an empty section.
    Engine::add_dump_section("ui", [](const Engine& e) {
        const UiSystem* ui = e.find_module<UiSystem>();
        return ui ? ui->dump() : json();
    });
    // A claimed point counts as UI, so a finger on an overlay neither steers nor turns. On a
    // screen 1920 wide, a free finger at x 959 gets the stick and one at 960 the look role.
    engine.module<InputSystem>().state().touch_role = [this](const Vec2& p) {
        if ((pointer_claimed && pointer_claimed(p)) || receiver(p)) return InputState::TouchRole::ui;
        return p.x < screen_size.x * 0.5f ? InputState::TouchRole::stick : InputState::TouchRole::look;
    };
}

void UiSystem::set_upright(bool upright) {
    if (upright == upright_) return;
    upright_ = upright;
    // Reached only on a real change, so the engine gets one call per turn of the phone.
    engine_.set_held(upright);
    // A press from before the turn clicks nothing after it; its finger still lets go when it lifts.
    for (auto& [id, p] : pressed_) p.clicks = false;
}

UiScreen UiSystem::screen() const {
    UiScreen s(screen_size);
    // A zero or negative ratio falls back to 1, since the dump divides by it.
    s.pixel_ratio = pixel_ratio > 0 ? pixel_ratio : 1;
    const float r = s.pixel_ratio;
    // Insets come in CSS pixels and leave in screen pixels, negatives counting as none: 44 at
    // ratio 3 becomes 132.
    auto edge = [r](float css) { return std::max(css, 0.0f) * r; };
    s.safe = {edge(safe_area.left), edge(safe_area.right), edge(safe_area.top), edge(safe_area.bottom)};
    return s;
}

namespace {

// Tenths of a CSS pixel: enough for a test's comparisons, short in a dump.
float css(float pixels, float ratio) {
    // For example, 1000 pixels at ratio 3 are 333.33 and come out as 333.3.
    return std::round(pixels / ratio * 10.0f) / 10.0f;
}

json css_rect(const ScreenRect& r, const UiScreen& s) {
    // Screen rects have their origin at the bottom left, CSS at the top left. With a height of
    // 1080, a rect at y 100 that is 50 high has its top at 930.
    const float top = s.size.y - (r.y + r.h);
    return json::array(
        {css(r.x, s.pixel_ratio), css(top, s.pixel_ratio), css(r.w, s.pixel_ratio), css(r.h, s.pixel_ratio)});
}

}  // namespace

std::vector<SceneObject*> UiSystem::canvases_in_paint_order() const {
    struct Layer {
        SceneObject* root;
        // Compared left to right: overlay flag, camera depth, sort order, then the order of the
        // visit.
        std::tuple<int, float, int, size_t> key;  // greater is on top
    };
    std::vector<Layer> layers;
    engine_.visit_objects([&](SceneObject& o) {
        if (!o.active_in_hierarchy()) return true;
        const Canvas* c = o.get_component<Canvas>();
        if (!c || !c->is_live()) return true;
        if (o.parent() && o.parent()->get_component_in_parent<Canvas>()) return true;  // part of its parent's
        const Camera* cam = c->camera.get();
        // A camera canvas whose camera is missing or not live is ranked as an overlay.
        const bool overlay = c->render_mode == CanvasMode::screen_overlay || !cam || !cam->is_live();
        // Overlays all take depth 0, so only sort order and visit order rank them. A camera canvas
        // at depth 5 still lies below each of them, as 0 loses to 1 in the first place. The
        // running count makes every key unique, which keeps ties in visit order although std::sort
        // is not stable.
        layers.push_back({&o, {overlay ? 1 : 0, overlay ? 0.0f : cam->depth, c->sort_order, layers.size()}});
        return true;
    });
    std::sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return a.key < b.key; });
    std::vector<SceneObject*> out;
    for (const Layer& l : layers) out.push_back(l.root);
    return out;
}

json UiSystem::dump() const {
    const UiScreen s = screen();
    json out;
    out["screen"] = {{"width", css(s.size.x, s.pixel_ratio)},
                     {"height", css(s.size.y, s.pixel_ratio)},
                     {"pixel_ratio", s.pixel_ratio},
                     {"safe", css_rect(s.safe_rect(), s)}};
    json elements = json::array();
    // The lambda receives itself as an argument so that it can recurse.
    auto visit = [&](auto& self, SceneObject& o, float scale) -> void {
        if (!o.active_in_hierarchy()) return;
        const UIRect* rect = o.get_component<UIRect>();
        // An object with a Canvas is not listed itself, but its children are still visited.
        if (rect && rect->is_live() && !o.get_component<Canvas>()) {
            bool tap = false, shown = false, blocks = false;
            json entry;
            for (const auto& c : o.components()) {
                if (is_handler(*c)) tap = true;
                if (const auto* img = dynamic_cast<const Image*>(c.get()); img && img->is_live()) {
                    // A clear image, or a filled one at zero fill, draws nothing and does not
                    // count as shown.
                    shown = shown || (img->color.a > 0 && (!img->filled || img->fill_amount > 0));
                    blocks = blocks || img->raycast_target;
                }
                if (const auto* raw = dynamic_cast<const RawImage*>(c.get()); raw && raw->is_live())
                    shown = shown || raw->color.a > 0;
                if (const auto* text = dynamic_cast<const Text*>(c.get());
                    text && text->is_live() && !text->text.empty()) {
                    shown = true;
                    entry["text"] = text->text;
                    // Font size 30 at canvas scale 2 and pixel ratio 3 is reported as 20.
                    entry["font"] = css(static_cast<float>(text->font_size) * scale, s.pixel_ratio);
                }
            }
            // A backdrop that swallows taps is listed even when clear: what lies under it is out of reach.
            if (shown || tap || (rect->fill && blocks)) {
                entry["path"] = o.path();
                entry["rect"] = css_rect(rect->screen_rect(s), s);
                if (tap) entry["tap"] = true;
                if (rect->fill) entry["fill"] = true;
                if (blocks && !tap) entry["blocks"] = true;
                elements.push_back(std::move(entry));
            }
        }
        for (Transform* c : o.transform().children()) self(self, c->object(), scale);
    };
    // The root canvas's scale serves its whole tree, nested canvases included.
    for (SceneObject* root : canvases_in_paint_order())
        visit(visit, *root, root->get_component<Canvas>()->scale(s));
    for (const auto& [name, zone] : engine_.module<InputSystem>().state().touch_zones())
        elements.push_back({{"path", "touch:" + name},
                            {"rect", css_rect({zone.x, zone.y, zone.w, zone.h}, s)},
                            {"tap", true}});
    std::vector<Overlay> over;
    if (overlays) overlays(over);
    for (const Overlay& o : over) {
        json entry = {{"path", o.name}, {"rect", css_rect(o.rect, s)}, {"overlay", true}};
        if (o.tap) entry["tap"] = true;
        elements.push_back(std::move(entry));
    }
    // Added last because the list is in paint order and the turn screen covers the rest.
    if (upright_)
        elements.push_back({{"path", "TurnScreen"},
                            {"rect", css_rect(s.whole(), s)},
                            {"text", kTurnText},
                            {"fill", true},
                            {"blocks", true}});
    out["elements"] = std::move(elements);
    return out;
}

SceneObject* UiSystem::hit(const Vec2& p) const {
    const std::vector<SceneObject*> canvases = canvases_in_paint_order();
    const UiScreen s = screen();
    // Walks from the top canvas down and stops at the first with a hit, so lower canvases are not
    // asked.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        SceneObject* found = nullptr;
        topmost_in(**it, p, s, found);
        if (found) return found;
    }
    return nullptr;
}

SceneObject* UiSystem::receiver(const Vec2& p) const {
    // Only the hit element has to contain the point; an ancestor receives the events even where
    // its own rect does not reach.
    for (SceneObject* o = hit(p); o; o = o->parent())
        for (const auto& c : o->components())
            if (is_handler(*c)) return o;
    return nullptr;
}

int UiSystem::holders(const SceneObject& element) const {
    int n = 0;
    for (const auto& [id, p] : pressed_)
        if (p.on.get() == &element) ++n;
    return n;
}

bool UiSystem::drag_position(const SceneObject& element, Vec2& at) const {
    const InputState& in = engine_.module<InputSystem>().state();
    const Press* latest = nullptr;
    int pointer = 0;
    // The highest order number is the newest press: of orders 4 and 7, the pointer with 7 is
    // followed.
    for (const auto& [id, p] : pressed_)
        if (p.on.get() == &element && (!latest || p.order > latest->order)) latest = &p, pointer = id;
    if (!latest) {
        at = in.pointer_position();
        return in.pointer_held() || in.pointer_down();
    }
    for (const InputState::Pointer& p : in.pointers())
        if (p.id == pointer) {
            at = p.position;
            // A tap that begins and ends within one frame has down set without held, and still
            // counts.
            return p.held || p.down;
        }
    return false;
}

void UiSystem::press(const InputState::Pointer& p, bool claimed) {
    // An id pressed again before its release was seen lets go first; overwriting the record would
    // lose the old element's up.
    if (pressed_.count(p.id)) release(p.id, p.position, false);
    SceneObject* r = claimed ? nullptr : receiver(p.position);
    if (!r) return;
    // Counted before this press is recorded, or it would count itself and no down would be sent.
    const bool first = holders(*r) == 0;
    pressed_[p.id] = {Ref<SceneObject>(r), true, ++presses_};
    if (first) deliver(*r, &PointerHandler::on_pointer_down, "on_pointer_down");
}

void UiSystem::release(int pointer, const Vec2& at, bool click) {
    auto it = pressed_.find(pointer);
    if (it == pressed_.end()) return;
    SceneObject* was = it->second.on.get();
    click = click && it->second.clicks;
    // Erased before holders is asked, so that only other pointers count, and before handlers run.
    pressed_.erase(it);
    if (!was || holders(*was) > 0) return;  // gone, or still held by another finger
    deliver(*was, &PointerHandler::on_pointer_up, "on_pointer_up");
    // The hit test runs after the up handlers, so an element they hide or cover gets no click.
    if (click && receiver(at) == was) deliver(*was, &PointerHandler::on_pointer_click, "on_pointer_click");
}

void UiSystem::input() {
    if (upright_) return;
    InputState& in = engine_.module<InputSystem>().state();
    // At a height of 1080 the radius is 151.2 pixels; the floor of 1 keeps it above zero on an
    // empty screen.
    in.touch_stick_radius = std::max(screen_size.y * kStickRadius, 1.0f);
    const std::vector<InputState::Pointer> pointers = in.pointers();
    // A press whose pointer is no longer listed (its up came while the turn screen was up) lets go.
    for (auto it = pressed_.begin(); it != pressed_.end();) {
        const int id = it->first;
        // Steps on before release erases the entry, which would invalidate the iterator.
        ++it;
        if (std::none_of(pointers.begin(), pointers.end(), [id](const auto& p) { return p.id == id; }))
            release(id, {}, false);
    }
    for (const InputState::Pointer& p : pointers) {
        // A finger that slides off the element it pressed lets go of it, with no click.
        if (p.touch() && p.held && !p.down && !p.up) {
            // Only touches let go this way. A mouse press stays recorded until its up, so it can
            // leave the button, return and still click.
            auto it = pressed_.find(p.id);
            SceneObject* was = it == pressed_.end() ? nullptr : it->second.on.get();
            if (was && !keeps_pointer(*was) && receiver(p.position) != was) release(p.id, p.position, false);
        }
        if (!p.down && !p.up) continue;
        const bool claimed = pointer_claimed && pointer_claimed(p.position);
        // Both edges in one frame: held now means a release and a new press, else a tap.
        if (p.down && p.up && p.held) {
            // The release belongs to the earlier press, so it goes first; the other order would
            // drop the new press at once.
            release(p.id, p.position, !claimed);
            press(p, claimed);
            continue;
        }
        if (p.down) press(p, claimed);
        // After a press in the same frame this completes a tap: down, up and click. Over a claimed
        // point the element still gets its up, without the click.
        if (p.up) release(p.id, p.position, !claimed);
    }
}

}  // namespace engine
