#pragma once
// The windowed frame loop. The window layer sets it; without one the game runs headless.

namespace robot_game {

class GameSession;

// Runs the session's frames in a window until the session or the window ends the run; returns then.
using WindowRunner = void (*)(GameSession& session);

WindowRunner& window_runner();

// Sets the SDL2 frame loop of app/window/ as the window runner.
void install_window_runner();

}  // namespace robot_game
