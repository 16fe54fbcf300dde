// USERS.SYS: the caller's counters mode D reads and mode R books into.
#pragma once

#include "check/board_facts.h"
#include "check/finding.h"

namespace vkfreq::tool {

void checkUsersSys(BoardFacts& facts, FindingList& findings);

}  // namespace vkfreq::tool
