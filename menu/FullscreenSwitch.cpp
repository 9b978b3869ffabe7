/*
 * A click asks the desktop settings module to flip its state, while each update rewrites the label
 * from that same state, so the text follows the setting whichever way it was changed and keeps no
 * copy here.
 */
#include "menu/FullscreenSwitch.h"

#include "engine/core/desktop_settings.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"

void FullscreenSwitch::toggle() {
    engine().module<engine::DesktopSettings>().toggle_fullscreen();
}

void FullscreenSwitch::update() {
    if (engine::Text* t = label.get())
        t->text = engine().module<engine::DesktopSettings>().values.fullscreen ? "Fullscreen: on"
                                                                               : "Fullscreen: off";
}

ENGINE_COMPONENT(FullscreenSwitch, "FullscreenSwitch") {
    t.field("label", &FullscreenSwitch::label).doc("text that says whether fullscreen is on");
    t.method("toggle", &FullscreenSwitch::toggle);
}
