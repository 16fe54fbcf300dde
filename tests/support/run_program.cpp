#include "support/run_program.h"

#include <cstdlib>

#include "support/binaries.h"

namespace vkfreq::testing {

ProgramRun runVkfreq(const std::filesystem::path& dir, const std::string& args,
                     const std::map<std::string, std::string>& env) {
    platform::ChildRequest request;
    request.program = vkfreqBinary();
    request.commandTail = args;
    request.workingDirectory = dir;
    if (const char* path = std::getenv("PATH"))
        request.environment["PATH"] = path;
    for (const auto& [name, value] : env) request.environment[name] = value;
    return platform::runChildProcess(request);
}

}  // namespace vkfreq::testing
