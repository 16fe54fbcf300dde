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
    std::vector<std::string> arguments;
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

}  // namespace vkfreq::platform
