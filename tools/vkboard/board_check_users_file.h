// USERS.SYS: the caller's counters mode D reads and mode R books into.
#pragma once

#include "board_check.h"

namespace vkfreq::tool {

void checkUsersFile(BoardFacts& facts, FindingList& findings);

}  // namespace vkfreq::tool
