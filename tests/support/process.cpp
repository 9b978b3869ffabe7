/*
 * Runs commands through the shell and hands back their exit status and captured output.
 * run_process quotes each argument, limits the time and collects both streams from files, while
 * run_shell reads standard output through a pipe and takes the command line as given.
 */
#include "support/process.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace testing_support {

namespace {

// Single quotes stop the shell from expanding anything; a quote inside closes the string, adds an
// escaped one and reopens it, so it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string read_all(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

ProcessRun run_process(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& scratch, int timeout_seconds) {
    const auto out_file = scratch / "process.out", err_file = scratch / "process.err";
    std::string command = "timeout -s KILL " + std::to_string(timeout_seconds) + " " + quoted(program);
    for (const auto& a : args) command += " " + quoted(a);
    command += " </dev/null >" + quoted(out_file.string()) + " 2>" + quoted(err_file.string());
    const int status = std::system(command.c_str());
    ProcessRun r;
    // timeout reports a killed run as 137 (128 + 9); the second branch follows the same scheme if
    // the shell itself dies by a signal.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read_all(out_file);
    r.err = read_all(err_file);
    std::filesystem::remove(out_file);
    std::filesystem::remove(err_file);
    return r;
}

ProcessRun run_shell(const std::string& command, const std::filesystem::path& err_file) {
    const std::string line = err_file.empty() ? command : command + " 2>" + quoted(err_file.string());
    ProcessRun r;
    FILE* p = popen(line.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // Waits for the command to end, so its error file is complete before it is read.
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (!err_file.empty()) r.err = read_all(err_file);
    return r;
}

}  // namespace testing_support
