// A file index of either kind: its kind, its header against its length, the
// letter table, the order of the names, their path numbers, and a real
// lookup of every name.
#pragma once

#include <string>

#include "check/board_facts.h"
#include "check/finding.h"

namespace vkfreq::tool {

// Adds the directories the lookups give to facts.downloadDirectories.
void checkFileIndex(BoardFacts& facts, FindingList& findings, const std::string& indexName);

}  // namespace vkfreq::tool
