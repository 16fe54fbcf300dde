// Where a sysop reads the programs' manual on this system, as a program's
// help names it.
#pragma once

#include <string_view>

namespace vkfreq::platform {

// The manual pages where they are installed; on Windows the texts the zip
// carries beside the folders of the programs.
std::string_view manualReference();

}  // namespace vkfreq::platform
