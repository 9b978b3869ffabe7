/*
 * Makes the probe components known to the engine under string names and publishes their callable
 * methods, so that a UI binding can name a component and a method in text.
 */
#include "ui_probes.h"

using ui_test::OtherProbe;
using ui_test::Pad;
using ui_test::Probe;

ENGINE_COMPONENT(Probe, "UiTestProbe") {
    t.method("Count", &Probe::Count);
    t.method("Say", &Probe::Say);
    t.method("Ping", &Probe::Ping);
    t.method("Take", &Probe::Take);
}

ENGINE_COMPONENT(OtherProbe, "UiTestOtherProbe") {
    t.method("Ping", &OtherProbe::Ping);
}

ENGINE_COMPONENT(Pad, "UiTestPad") {}

void ui_test::register_probes() {
    engine::register_type<Probe>();
    engine::register_type<OtherProbe>();
    engine::register_type<Pad>();
}
