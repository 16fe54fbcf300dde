// Writing a made file through the host, for the kit's writers.
#pragma once

#include <string>
#include <string_view>

#include "platform/tool_host.h"

namespace vkfreq::kit {

// Creates (or replaces) the file with exactly `bytes`; std::runtime_error
// when it cannot be written whole.
void writeKitFile(platform::ToolHost& host, std::string_view name, std::string_view bytes);

// Creates the directory; std::runtime_error when it cannot be made.
void makeKitDirectory(platform::ToolHost& host, std::string_view name);
// Creates the directories of `relative` ("DOOR/TEXT") below `root`, each in
// turn; std::runtime_error when one cannot be made.
void makeKitDirectories(platform::ToolHost& host, const std::string& root, std::string_view relative);

}  // namespace vkfreq::kit
