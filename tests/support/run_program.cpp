/*
 * Builds a ChildRequest for one of the two programs, runs it as a child process and returns the
 * result. Both runs start from requestWithPath, so neither passes on the rest of the test's own
 * environment.
 */
#include "support/run_program.h"

#include <cstdlib>
#include <utility>

#include "support/binaries.h"
#include "support/text_streams.h"

namespace vkfreq::testing {

namespace {

// A run of `program` in `dir` whose environment holds PATH alone.
platform::ChildRequest requestWithPath(const std::filesystem::path& program,
                                       const std::filesystem::path& dir) {
    platform::ChildRequest request;
    request.program = program;
    request.workingDirectory = dir;
    // Without a PATH in the test's environment the child gets none, not an empty one.
    if (const char* path = std::getenv("PATH"))
        request.environment["PATH"] = path;
    return request;
}

}  // namespace

ProgramRun runVkfreq(const std::filesystem::path& dir, const std::string& args,
                     const std::map<std::string, std::string>& env) {
    platform::ChildRequest request = requestWithPath(vkfreqBinary(), dir);
    request.commandTail = args;
    // Set after PATH, so an entry named PATH in env replaces the inherited one.
    for (const auto& [name, value] : env) request.environment[name] = value;
    return platform::runChildProcess(request);
}

ProgramRun runVkboard(const std::filesystem::path& dir, const std::vector<std::string>& arguments) {
    platform::ChildRequest request = requestWithPath(vkboardBinary(), dir);
    request.arguments = arguments;
    ProgramRun result = platform::runChildProcess(request);
    // Only vkboard's output is converted; runVkfreq hands back the bytes as captured.
    result.standardOutput = writtenText(std::move(result.standardOutput));
    result.standardError = writtenText(std::move(result.standardError));
    return result;
}

}  // namespace vkfreq::testing
