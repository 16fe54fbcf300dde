// The security-level table: its entries as delivery reads them, the order of
// their levels, and the current caller's byte limit.
#pragma once

#include "board_check.h"

namespace vkfreq::tool {

void checkSecurityLevels(BoardFacts& facts, FindingList& findings);

}  // namespace vkfreq::tool
