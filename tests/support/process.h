#pragma once
// Runs a program the way a user or a script does, capturing what it prints.
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ProcessRun {
    int status = -1;  // the exit status, or 128 plus the signal that ended it
    std::string out, err;
};

// Runs `program` with `args` (each passed as one argument, never read by a shell), with both streams
// captured through files in `scratch`. A run that does not end within `timeout_seconds` is killed.
ProcessRun run_process(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& scratch, int timeout_seconds = 120);

// Runs `command` through the shell as written (its quoting is the caller's), with what it prints on
// its standard output in `out`. Its standard error goes to `err_file` and is read back into `err`
// when one is named; otherwise the command sends it where it says (2>&1, 2>/dev/null).
ProcessRun run_shell(const std::string& command, const std::filesystem::path& err_file = {});

}  // namespace testing_support
