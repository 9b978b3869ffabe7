#pragma once
// Calls into game code: a throw is logged with the object's path and the frame goes on, as with any
// other script error.
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {

template <class F>
void guarded(const Component& c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        log_exception(std::string(what) + " of '" + c.object().path() + "' failed: " + e.what());
    } catch (...) {
        log_exception(std::string(what) + " of '" + c.object().path() + "' failed");
    }
}

}  // namespace engine
