// The security-level table: its entries as delivery reads them, the order of
// their levels, and the current caller's byte limit.
#pragma once

#include "check/board_facts.h"
#include "check/finding.h"

namespace vkfreq::tool {

void checkSecurityLevelTable(BoardFacts& facts, FindingList& findings);

}  // namespace vkfreq::tool
