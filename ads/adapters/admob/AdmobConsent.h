#pragma once
// The one consent rule of every AdMob request: a revoked consent asks for non-personalised ads.
#include "ads/mediation/base/NetworkType.h"
#include "platform/sdk/admob/admob.h"

namespace Quillon::Adpater::Admob {

admob_sdk::AdRequest RequestFor(Base::NetworkType::Consent consent);

}  // namespace Quillon::Adpater::Admob
