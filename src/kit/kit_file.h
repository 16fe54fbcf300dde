// Writing a made file through the host, for the kit's writers.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/native_host.h"
#include "platform/tool_host.h"

namespace vkfreq::kit {

// Creates (or replaces) the file with exactly `bytes`; std::runtime_error
// when it cannot be written whole.
void writeKitFile(platform::ToolHost& host, std::string_view name, std::string_view bytes);

// Creates the directory; std::runtime_error when it cannot be made.
void makeKitDirectory(platform::ToolHost& host, std::string_view name);
// Creates the directories of `relative` ("DOOR/TEXT"), each in turn;
// std::runtime_error when one cannot be made.
void makeKitDirectories(platform::ToolHost& host, std::string_view relative);

// The system's host for a board in the host directory `root`, which is made
// when missing (not its parents): names without a drive are taken from
// there, as vkfreq running in the board's directory takes them, so the board
// may lie anywhere and only the names its files hold meet the limit of names.
// std::runtime_error when the directory cannot be made.
std::unique_ptr<platform::NativeHost> boardHost(std::string_view root);

}  // namespace vkfreq::kit
