// VKFREQ_PARK: whether the park directory can be used, and the lists parked
// there long ago.
#pragma once

#include "check/board_facts.h"
#include "check/finding.h"

namespace vkfreq::tool {

void checkParkDirectory(BoardFacts& facts, FindingList& findings);

}  // namespace vkfreq::tool
