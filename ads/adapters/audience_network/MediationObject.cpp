/*
 * Walks the live scene objects to find the one that carries the mediation component, comparing
 * registered types rather than C++ classes. Nothing is cached, so each call searches again.
 */
#include "ads/adapters/audience_network/MediationObject.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace Quillon::Adpater::AudienceNetwork {

engine::SceneObject* MediationObject() {
    engine::Engine* running = engine::Engine::current_or_null();
    const auto& types = engine::TypeRegistry::instance();
    const engine::TypeInfo* mediation = types.find("QuillonAdsMediation");
    // Null also covers a mediation type that was never registered, in which case there is nothing
    // to compare components with.
    if (!running || !mediation) return nullptr;
    engine::SceneObject* found = nullptr;
    running->visit_objects([&](engine::SceneObject& o) {
        // A second mediation destroys itself; the one that stays is kept across scene loads.
        if (!o.transform().root().object().kept_across_loads() || o.destroy_pending()) return true;
        for (const auto& c : o.components())
            if (types.find_for(*c) == mediation) found = &o;
        // True moves on to the next object; the walk ends once a match is found.
        return found == nullptr;
    });
    return found;
}

}  // namespace Quillon::Adpater::AudienceNetwork
