#pragma once
// The windowed frame loop. The window layer sets it; without one the game runs headless.
#include <functional>

namespace engine {
class Engine;
}

namespace robot_game {

// Runs frames in a window until `keep_going` says no or the window closes; calls `after_frame`
// after each frame. Returns when the run ends.
using WindowRunner = void (*)(engine::Engine& engine, const std::function<bool()>& keep_going,
                              const std::function<void()>& after_frame);

WindowRunner& window_runner();

// Sets the SDL2 frame loop of app/window/ as the window runner.
void install_window_runner();

}  // namespace robot_game
