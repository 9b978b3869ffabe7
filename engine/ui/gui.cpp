/*
 * Gathers the live behaviours, lets each add labels to one shared Gui through on_gui(), and
 * returns the labels in the order they were added.
 */
#include "engine/ui/gui.h"

#include "engine/core/guarded.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/gui_pass.h"

namespace engine {

void Gui::label(float x, float y, float w, float h, const std::string& text, const GuiStyle& style) {
    labels_.push_back(Label{x, y, w, h, text, style});
}

std::vector<Gui::Label> run_gui_pass(Engine& engine, Vec2 screen) {
    // Collected first: an on_gui() may switch objects on or off while the pass runs.
    std::vector<Ref<Behaviour>> live;
    engine.visit_objects([&](SceneObject& o) {
        if (!o.active_in_hierarchy()) return true;
        for (const auto& c : o.components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->is_live()) live.emplace_back(b);
        return true;
    });
    Gui gui(screen.x, screen.y);
    for (const Ref<Behaviour>& r : live) {
        Behaviour* b = r.get();
        // Checked again because an earlier on_gui() may have destroyed or disabled this one.
        // Behaviours that become live during the pass wait for the next pass.
        if (!b || !b->is_live()) continue;
        guarded(*b, "on_gui", [&] { b->on_gui(gui); });
    }
    return gui.labels();
}

}  // namespace engine
