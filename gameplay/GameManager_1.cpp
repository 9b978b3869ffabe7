#include "gameplay/GameManager_1.h"

#include "engine/core/registry.h"

// Its values are static, so it has no fields for a scene to set.
ENGINE_COMPONENT(GameManager_1, "GameManager_1") {}
