#pragma once
// Every Audience Network ad object is registered with the mediation's own persistent scene object.
namespace engine {
class SceneObject;
}  // namespace engine

namespace Quillon::Adpater::AudienceNetwork {

// The live object that carries the mediation, or null when there is none. It is found by the
// mediation's registered type name, so the adapters need not link the mediation.
engine::SceneObject* MediationObject();

}  // namespace Quillon::Adpater::AudienceNetwork
