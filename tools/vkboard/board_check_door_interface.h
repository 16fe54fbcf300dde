// VEKTA4.API: its blocks against its length, every word and string vkfreq
// reads, and the door's protocol table for the caller's protocol.
#pragma once

#include "board_check.h"

namespace vkfreq::tool {

void checkDoorInterface(BoardFacts& facts, FindingList& findings);

}  // namespace vkfreq::tool
