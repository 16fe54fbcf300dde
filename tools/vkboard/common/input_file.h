// Reading what a command is given to read: a file named by the sysop, or
// standard input.
#pragma once

#include <istream>
#include <string>

#include "platform/tool_host.h"

namespace vkfreq::tool {

// The whole file `name`, opened shared and read-only through the host so a
// running door session is not disturbed; "-" reads `in` to its end.
// CommandError when the file cannot be opened or read whole.
std::string readInput(platform::ToolHost& host, std::istream& in, const std::string& name);

}  // namespace vkfreq::tool
