#pragma once
// Everything a game component needs from the engine core.
#include "engine/core/app_services.h"
#include "engine/core/engine.h"
#include "engine/core/events.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/paths.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
