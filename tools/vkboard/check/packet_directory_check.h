// The packet work directory the door names: where the caller's request file
// arrives and where mode D writes the door's lists and the copies.
#pragma once

#include "check/board_facts.h"
#include "check/finding.h"

namespace vkfreq::tool {

void checkPacketDirectory(BoardFacts& facts, FindingList& findings);

}  // namespace vkfreq::tool
