// PCBOARD.DAT: the lines vkfreq reads, and whether the files they name exist.
#pragma once

#include "check/board_facts.h"
#include "check/finding.h"

namespace vkfreq::tool {

// Sets facts.paths when the file exists.
void checkBoardConfig(BoardFacts& facts, FindingList& findings);

}  // namespace vkfreq::tool
