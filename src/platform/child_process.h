// Running another program and collecting what it printed: how the companion
// command drives a door session, and how tests run the real binary.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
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
    // The child runs on when its caller is stopped or dies: a terminal's
    // Ctrl-C meant for the caller does not reach it, and its writes to a
    // caller gone fail instead of ending it.
    bool keepRunningAlone = false;
};

struct ChildResult {
    bool started = false;
    bool timedOut = false;  // the child was killed when its time ran out
    int exitCode = -1;      // -1 when it did not exit normally
    std::string standardOutput;
    std::string standardError;
};

ChildResult runChildProcess(const ChildRequest& request);

// Takes what a child prints as it arrives.
class ChildOutput {
public:
    virtual ~ChildOutput() = default;
    virtual void standardOutput(std::string_view bytes) = 0;
    virtual void standardError(std::string_view bytes) = 0;
    // Called each time the child has printed nothing for `quietInterval`.
    virtual void quiet() {}
    std::chrono::milliseconds quietInterval{1000};
};

// As runChildProcess, with the output handed to `output` instead of
// collected in the result.
ChildResult runChildProcess(const ChildRequest& request, ChildOutput& output);

// The longest working directory, as a full path in characters, the system
// starts a child in: one deeper cannot be a program's current directory.
std::size_t longestWorkingDirectory();

// The program `name` (vkfreq) as this system spells it, in the directory of
// the running program; `self` is its argv[0], for systems that cannot say
// where it is.
std::filesystem::path siblingProgram(const std::string& name, const char* self);

// The program `name` as this system spells it, where the system looks for a
// program to start (the directories of PATH); empty when it is nowhere.
std::filesystem::path programOnSearchPath(const std::string& name);

}  // namespace vkfreq::platform
