// Every test program's main: registers the layers the program links, in layer order, then runs.
#include <gtest/gtest.h>

#include "engine/register_types.h"
#ifdef ROBOT_GAME_LINKS_PLATFORM
#include "platform/register_types.h"
#endif
#ifdef ROBOT_GAME_LINKS_ADS_BASE
#include "ads/mediation/base/register_types.h"
#endif
#ifdef ROBOT_GAME_LINKS_ADS_ADAPTERS
#include "ads/adapters/register_adapter_types.h"
#endif
#ifdef ROBOT_GAME_LINKS_ADS_MEDIATION
#include "ads/mediation/register_types.h"
#endif
#ifdef ROBOT_GAME_LINKS_GAME
#include "gameplay/register_types.h"
#endif
#ifdef ROBOT_GAME_LINKS_APP_CORE
#include "app/driver/register_types.h"
#endif

int main(int argc, char** argv) {
    // Takes gtest's own flags out of argc and argv.
    testing::InitGoogleTest(&argc, argv);
    // The engine has no guard because every test program links it. It comes first, and the layers
    // after it follow in order.
    engine::register_types();
#ifdef ROBOT_GAME_LINKS_PLATFORM
    // The guard is the same as on the include above; both must change together, or the call has no
    // declaration.
    platform::register_types();
#endif
#ifdef ROBOT_GAME_LINKS_ADS_BASE
    Quillon::Base::register_types();
#endif
#ifdef ROBOT_GAME_LINKS_ADS_ADAPTERS
    Quillon::Adpater::register_types();
#endif
#ifdef ROBOT_GAME_LINKS_ADS_MEDIATION
    Quillon::register_types();
#endif
#ifdef ROBOT_GAME_LINKS_GAME
    game::register_types();
#endif
#ifdef ROBOT_GAME_LINKS_APP_CORE
    robot_game::register_types();
#endif
    // Runs after the last registration, so scenes loaded by tests find their types. The result is
    // the exit code, nonzero if a test failed.
    return RUN_ALL_TESTS();
}
