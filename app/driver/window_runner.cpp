/*
 * Keeps two process-wide frame-loop pointers, each null until assigned through its returned
 * reference.
 */
#include "app/driver/window_runner.h"

namespace robot_game {

WindowRunner& window_runner() {
    static WindowRunner runner = nullptr;
    return runner;
}

BrowserFrameLoop& browser_frame_loop() {
    static BrowserFrameLoop loop = nullptr;
    return loop;
}

}  // namespace robot_game
