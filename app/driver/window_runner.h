#pragma once
// The windowed frame loop. The window layer sets it; without one the game runs headless.
#include <memory>

namespace robot_game {

class GameSession;

// Runs the session's frames in a window until the session or the window ends the run; returns then.
using WindowRunner = void (*)(GameSession& session);

WindowRunner& window_runner();

// Where the browser drives the frames it takes the whole run over, headless or not: the session's
// frames run from the browser's callbacks after this returns, and the run's end exits the program
// with the session's status. Unset on the desktop.
using BrowserFrameLoop = void (*)(std::unique_ptr<GameSession> session);

BrowserFrameLoop& browser_frame_loop();

// Whether a window can be shown: a display on the desktop, the page's canvas in the browser.
bool display_available();

// Sets the frame loop of app/window/: SDL2's on the desktop, the browser's in the web build.
void install_window_runner();

}  // namespace robot_game
