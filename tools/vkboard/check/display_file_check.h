// The display files the caller is shown: which file vkfreq picks for the
// caller's graphics setting and language, and whether it exists.
#pragma once

#include "check/board_facts.h"
#include "check/finding.h"

namespace vkfreq::tool {

void checkDisplayFiles(BoardFacts& facts, FindingList& findings);

}  // namespace vkfreq::tool
