// PCBOARD.DAT: the lines vkfreq reads, and whether the files they name exist.
#pragma once

#include "board_check.h"

namespace vkfreq::tool {

// Sets facts.paths when the file exists.
void checkBoardDat(BoardFacts& facts, FindingList& findings);

}  // namespace vkfreq::tool
