/*
 * Registers the layers' types, then the app's, before run supplies the exit status.
 */
#include "app/driver/driver.h"
#include "app/driver/register_types.h"
#include "app/register_layers.h"

int main(int argc, char** argv) {
    robot_game::register_game_layers();
    robot_game::register_types();
    return robot_game::run(argc, argv);
}
