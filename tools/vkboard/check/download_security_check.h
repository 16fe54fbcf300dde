// The download security file: how its entries fall on its lines, blanks that
// become part of a field, entries that can never apply, and FREE marks.
#pragma once

#include "check/board_facts.h"
#include "check/finding.h"

namespace vkfreq::tool {

void checkDownloadSecurity(BoardFacts& facts, FindingList& findings);

}  // namespace vkfreq::tool
