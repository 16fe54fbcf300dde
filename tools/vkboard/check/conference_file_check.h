// The conference file: its record size and count, and each conference's
// download path list.
#pragma once

#include "check/board_facts.h"
#include "check/finding.h"

namespace vkfreq::tool {

// Adds the download path lists that exist to facts.pathLists.
void checkConferenceFile(BoardFacts& facts, FindingList& findings);

}  // namespace vkfreq::tool
