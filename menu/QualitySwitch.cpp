#include "menu/QualitySwitch.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/render/render_quality.h"

void QualitySwitch::cycle() {
    engine().module<engine::RenderQuality>().cycle();
}

void QualitySwitch::update() {
    engine::Text* t = label.get();
    if (!t) return;
    // Headless there is no quality in force until a click makes one; the label reads as the default.
    const auto* quality = engine().find_module<engine::RenderQuality>();
    const engine::QualityLevel level = quality ? quality->level() : engine::default_quality({});
    std::string name(engine::quality_name(level));
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    t->text = "Quality: " + name;
}

ENGINE_COMPONENT(QualitySwitch, "QualitySwitch") {
    t.field("label", &QualitySwitch::label).doc("text that names the render quality in force");
    t.method("cycle", &QualitySwitch::cycle);
}
