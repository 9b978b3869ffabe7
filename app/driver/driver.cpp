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

    GameSession session(std::move(*parsed.options), out, err);
    if (session.start()) {
        if (session.headless())
            while (session.frame()) {
            }
        else
            window_runner()(session);
    }
    return session.finish();
}

}  // namespace robot_game
