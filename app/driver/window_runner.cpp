/*
 * Holds one shared frame-loop pointer, null until assigned through the returned reference.
 */
#include "app/driver/window_runner.h"

namespace robot_game {

WindowRunner& window_runner() {
    static WindowRunner runner = nullptr;
    return runner;
}

}  // namespace robot_game
