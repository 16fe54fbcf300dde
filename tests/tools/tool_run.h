// Running vkboard's commands in tests: in-process through the command table,
// or as the built program, as a sysop runs it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command.h"
#include "platform/child_process.h"
#include "support/binaries.h"
#include "support/system_host.h"
#include "support/text_streams.h"

namespace vkfreq::testing {

struct ToolOutput {
    int status = 0;
    std::string out;
    std::string err;
};

// Runs the command in the current directory with `input` as its standard
// input; what it throws reaches the caller.
inline ToolOutput runToolCommand(std::string_view name, const std::vector<std::string>& arguments,
                                 const std::string& input = "") {
    for (const tool::Command& command : tool::commands()) {
        if (command.name != name)
            continue;
        testing::SystemHost host;
        std::ostringstream out;
        std::ostringstream err;
        std::istringstream in(input);
        tool::CommandContext context{host, out, err, "", in};
        ToolOutput result;
        result.status = command.run(context, arguments);
        result.out = out.str();
        result.err = err.str();
        return result;
    }
    throw std::logic_error("no command " + std::string(name));
}

// Runs the vkboard program in `directory` with only PATH in its environment;
// its outputs as the text it wrote.
inline platform::ChildResult runVkboard(const std::filesystem::path& directory,
                                        const std::vector<std::string>& arguments) {
    platform::ChildRequest request;
    request.program = vkboardBinary();
    request.arguments = arguments;
    request.workingDirectory = directory;
    if (const char* path = std::getenv("PATH"))
        request.environment["PATH"] = path;
    platform::ChildResult result = platform::runChildProcess(request);
    result.standardOutput = writtenText(std::move(result.standardOutput));
    result.standardError = writtenText(std::move(result.standardError));
    return result;
}

}  // namespace vkfreq::testing
