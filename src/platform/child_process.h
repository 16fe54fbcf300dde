// Running another program and collecting what it printed: how the companion
// command drives a door session, and how tests run the real binary.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vkfreq::platform {

struct ChildRequest {
    std::filesystem::path program;
    // Each one reaches the child as one argument, whatever it holds.
    std::vector<std::string> arguments;
    // After the arguments, the command tail as a door hands it to the program
    // it starts: blanks kept as written. It is one more argument on POSIX and
    // the rest of the command line, unquoted, on Windows, where a door's
    // program reads its command line whole.
    std::string commandTail;
    std::filesystem::path workingDirectory;
    // The child's whole environment: nothing is inherited, so a run does not
    // depend on the caller's variables.
    std::map<std::string, std::string> environment;
    std::chrono::milliseconds timeout{20000};
};

struct ChildResult {
    bool started = false;
    bool timedOut = false;  // the child was killed when its time ran out
    int exitCode = -1;      // -1 when it did not exit normally
    std::string standardOutput;
    std::string standardError;
};

ChildResult runChildProcess(const ChildRequest& request);

// The program `name` (vkfreq) as this system spells it, in the directory of
// the running program; `self` is its argv[0], for systems that cannot say
// where it is.
std::filesystem::path siblingProgram(const std::string& name, const char* self);

}  // namespace vkfreq::platform
