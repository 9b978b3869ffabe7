#pragma once
// The mediation keeps its state in statics that outlive a world: the started networks, the rewarded
// ads' listeners, the loaded configuration and the privacy choice. A test resets them before it
// starts and after it ends, so no test sees another's.
#include "ads/adapters/Privacy.h"
#include "ads/adapters/RewardedBase.h"
#include "ads/mediation/NetworkInitialization.h"
#include "ads/mediation/base/AdSequence.h"

namespace testing_support {

inline void reset_mediation() {
    Quillon::Base::NetworkInitialization::Clear();
    Quillon::Base::RewardedBase::OnAdCompleted.clear();
    Quillon::Base::RewardedBase::OnAdLoaded.clear();
    Quillon::Base::ResetPrivacy();
    Quillon::SO::AdSequence::ResetInstance();
}

}  // namespace testing_support
