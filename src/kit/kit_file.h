// Writing a made file through the host, for the kit's writers.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"

namespace vkfreq::kit {

// Creates (or replaces) the file with exactly `bytes`; std::runtime_error
// when it cannot be written whole.
void writeKitFile(platform::Host& host, std::string_view name, std::string_view bytes);

// Creates the directories of `relative` ("DOOR/TEXT") below `root`, each in
// turn; std::runtime_error when one cannot be made.
void makeKitDirectories(platform::Host& host, const std::string& root, std::string_view relative);

}  // namespace vkfreq::kit
