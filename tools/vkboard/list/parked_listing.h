// vkboard list --parked: the lists parked in the park directory, and the
// removal of those that have waited longer than the sysop keeps them.
#pragma once

#include "common/command.h"

namespace vkfreq::tool {

int listParked(CommandContext& context, const ParsedArguments& parsed);

}  // namespace vkfreq::tool
