// VEKTA4.API: its blocks against its length, every word and string vkfreq
// reads, and the door's protocol table for the caller's protocol.
#pragma once

#include "check/board_facts.h"
#include "check/finding.h"

namespace vkfreq::tool {

void checkDoorInterface(BoardFacts& facts, FindingList& findings);

}  // namespace vkfreq::tool
