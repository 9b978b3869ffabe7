#pragma once
// The test panel's native-ad area: asks the mediation for a native ad of one screen while active and
// hides it when deactivated. The ad's network fills the elements and activates registerObject.
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace engine {
class RawImage;
class Text;
}  // namespace engine

namespace Quillon {

class NativeAdArea : public engine::Behaviour {
  public:
    int SequenceIndex = 0;
    engine::Ref<engine::SceneObject> registerObject;
    engine::Ref<engine::RawImage> adIcon;
    engine::Ref<engine::RawImage> adChoices;
    engine::Ref<engine::Text> adHeadline;
    engine::Ref<engine::Text> adCallToAction;

    void on_enable() override;
    void on_disable() override;
};

}  // namespace Quillon
