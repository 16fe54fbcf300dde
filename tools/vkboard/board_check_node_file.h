// PCBOARD.SYS: its length, and the caller's name, graphics letter and
// language extension.
#pragma once

#include "board_check.h"

namespace vkfreq::tool {

void checkNodeFile(BoardFacts& facts, FindingList& findings);

}  // namespace vkfreq::tool
