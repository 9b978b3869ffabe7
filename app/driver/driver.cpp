/*
 * Takes a command line from arguments to exit status: options are parsed, a tool mode may answer
 * and end the run, and otherwise a game session is started, stepped frame by frame and finished.
 */
#include "app/driver/driver.h"

#include <iostream>

#include "app/driver/options.h"
#include "app/driver/session.h"
#include "app/driver/tools.h"
#include "app/driver/window_runner.h"

namespace robot_game {

int run(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    return run(args, std::cout, std::cerr);
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ParsedOptions parsed = parse_options(args, out, err);
    if (!parsed.options) return parsed.status;
    if (const auto status = run_tool(*parsed.options, out, err)) return *status;

    auto session = std::make_unique<GameSession>(std::move(*parsed.options), out, err);
    if (!session->start()) return session->finish();
    if (browser_frame_loop()) {
        // The session is moved away because its frames outlive this call; nothing below may touch
        // it afterwards.
        browser_frame_loop()(std::move(session));
        return 0;  // the run goes on in the browser's frames and exits with its own status
    }
    if (session->headless())
        while (session->frame()) {
        }
    else
        window_runner()(*session);
    return session->finish();
}

}  // namespace robot_game
