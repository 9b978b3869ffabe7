#pragma once
// Every layer from the engine up to the game registered in layer order, for the programs that link them
// all (the game, the benchmarks, the fuzz targets): each layer's types may name those of the layers below.
// Header-only, so that only a program that links every layer pulls them in.
#include "ads/adapters/register_adapter_types.h"
#include "ads/mediation/base/register_types.h"
#include "ads/mediation/register_types.h"
#include "engine/register_types.h"
#include "gameplay/register_types.h"
#include "platform/register_types.h"

namespace robot_game {

inline void register_game_layers() {
    engine::register_types();
    platform::register_types();
    Quillon::Base::register_types();
    Quillon::Adpater::register_types();
    Quillon::register_types();
    game::register_types();
}

}  // namespace robot_game
