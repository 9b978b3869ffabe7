/*
 * Registers each layer's types from the engine upwards, then passes the command line to the
 * driver, whose result becomes the exit code. A new layer's call belongs after those whose types
 * it names.
 */
#include "ads/adapters/register_adapter_types.h"
#include "ads/mediation/base/register_types.h"
#include "ads/mediation/register_types.h"
#include "app/driver/driver.h"
#include "app/driver/register_types.h"
#include "engine/register_types.h"
#include "gameplay/register_types.h"
#include "platform/register_types.h"

int main(int argc, char** argv) {
    // Layer order: each layer's types may name those of the layers below.
    engine::register_types();
    platform::register_types();
    Quillon::Base::register_types();
    Quillon::Adpater::register_types();
    Quillon::register_types();
    game::register_types();
    robot_game::register_types();
    return robot_game::run(argc, argv);
}
