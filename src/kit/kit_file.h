// Writing a made file through the host, for the kit's writers.
#pragma once

#include <string_view>

#include "platform/host.h"

namespace vkfreq::kit {

// Creates (or replaces) the file with exactly `bytes`; std::runtime_error
// when it cannot be written whole.
void writeKitFile(platform::Host& host, std::string_view name, std::string_view bytes);

}  // namespace vkfreq::kit
