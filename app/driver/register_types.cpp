#include "app/driver/register_types.h"

#include "app/driver/window_runner.h"
#include "engine/core/registry.h"

namespace robot_game {

void register_types() {
    if (!engine::TypeRegistry::instance().begin_layer("app_core")) return;
    // The layer has no component types; what it adds is the windowed frame loop.
    install_window_runner();
}

}  // namespace robot_game
