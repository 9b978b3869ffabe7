/*
 * Defines the one shared copy of both rewarded callback lists.
 */
#include "ads/adapters/RewardedBase.h"

namespace Quillon::Base {

RewardedBase::AdCompleted RewardedBase::OnAdCompleted;
RewardedBase::AdLoaded RewardedBase::OnAdLoaded;

}  // namespace Quillon::Base
