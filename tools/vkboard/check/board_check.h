// `vkboard check`: the diagnosis of a board as vkfreq sees it from the
// directory it runs in. Each checker reads one kind of file through the
// system's own readers and adds what it finds to a FindingList; the checks
// run in one order, and later ones use what earlier ones learned (BoardFacts).
#pragma once

#include "check/finding.h"
#include "platform/host.h"
#include "platform/tool_host.h"

namespace vkfreq::tool {

// Runs every check in the current directory.
FindingList checkBoard(platform::Host& host, platform::ToolHost& tools);

}  // namespace vkfreq::tool
