// Running vkboard's commands in tests in-process, through the command table;
// support/run_program.h runs the built program.
#pragma once

#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/command.h"
#include "support/run_program.h"
#include "support/system_host.h"

namespace vkfreq::testing {

struct ToolOutput {
    int status = 0;
    std::string out;
    std::string err;
};

// True when the text holds no byte a terminal takes for a control: only
// printable ASCII and the line ends that lay it out.
inline bool onlyPrintable(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 32 && c != '\n') || byte > 126)
            return false;
    }
    return true;
}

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
        tool::CommandContext context{host, host, out, err, "", in};
        ToolOutput result;
        result.status = command.run(context, arguments);
        result.out = out.str();
        result.err = err.str();
        return result;
    }
    throw std::logic_error("no command " + std::string(name));
}

}  // namespace vkfreq::testing
