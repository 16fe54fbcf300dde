// PCBOARD.SYS: its length, and the caller's name, graphics letter and
// language extension.
#pragma once

#include "check/board_facts.h"
#include "check/finding.h"

namespace vkfreq::tool {

void checkNodeFile(BoardFacts& facts, FindingList& findings);

}  // namespace vkfreq::tool
